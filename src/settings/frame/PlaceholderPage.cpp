/*
 * Fills a page that has no content yet with one SettingsCard showing the page's title and symbol,
 * plus a line saying the settings are on their way.
 */
#include "settings/frame/PlaceholderPage.h"

#include "settings/blocks/SettingsCard.h"
#include "settings/blocks/SettingsStyle.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvik {

PlaceholderPage::PlaceholderPage(SettingsPage page, QWidget* parent)
    : QWidget(parent)
{
    // The object name carries the raw value, for example "PlaceholderPage.general", so each
    // placeholder can be found by name.
    setObjectName(QStringLiteral("PlaceholderPage.") + SettingsPages::rawValue(page));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* card = new SettingsCard(SettingsPages::title(page), SettingsPages::symbol(page));
    auto* text = SettingsStyle::label(QStringLiteral("These settings are on their way."), 13, QFont::Normal,
                                      SettingsStyle::secondary());
    card->addWidget(text);
    column->addWidget(card);
}

} // namespace orvik
