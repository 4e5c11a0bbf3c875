/*
 * Builds a page's header as two stacked labels: the page title, bold at size 26 in the primary
 * colour, above its subtitle at size 13 in the secondary colour. The labels are 4 px apart with no
 * outer margins. The page is kept so that page() can report it.
 */
#include "settings/frame/PageHeader.h"

#include "settings/blocks/SettingsStyle.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvik {

PageHeader::PageHeader(SettingsPage page, QWidget* parent)
    : QWidget(parent)
    , m_page(page)
{
    setObjectName(QStringLiteral("PageHeader"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* title =
        SettingsStyle::label(SettingsPages::title(page), 26, QFont::Bold, SettingsStyle::primary(), this);
    title->setObjectName(QStringLiteral("PageHeader.title"));
    column->addWidget(title);
    auto* subtitle = SettingsStyle::label(SettingsPages::subtitle(page), 13, QFont::Normal,
                                          SettingsStyle::secondary(), this);
    subtitle->setObjectName(QStringLiteral("PageHeader.subtitle"));
    column->addWidget(subtitle);
}

} // namespace orvik
