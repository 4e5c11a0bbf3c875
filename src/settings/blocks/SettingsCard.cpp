/*
 * Builds a titled card. The constructor lays out a header row (optional symbol, title, stretch,
 * optional trailing widget) above an empty content column. addWidget and addLayout append to that
 * column. paintEvent draws the rounded background and a 1 px inner stroke behind the children. The
 * card reparents the trailing widget to itself, so the card deletes it.
 */
#include "settings/blocks/SettingsCard.h"

#include "painting/ContinuousRoundedRect.h"
#include "painting/UIPalette.h"
#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orvik {

SettingsCard::SettingsCard(const QString& title, const QString& symbol, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_symbol(symbol)
    , m_trailing(trailing)
{
    setObjectName(QStringLiteral("SettingsCard"));
    // Expanding horizontally lets a card take the page's width, while its height follows its
    // content.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    if (!symbol.isEmpty()) {
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("SettingsCard.symbol"));
        icon->setPixmap(
            platform::Symbols::pixmap(symbol, 15, SettingsStyle::secondary(), devicePixelRatioF()));
        header->addWidget(icon, 0, Qt::AlignVCenter);
    }
    auto* titleLabel = SettingsStyle::label(title, 14, QFont::DemiBold, SettingsStyle::primary(), this);
    titleLabel->setObjectName(QStringLiteral("SettingsCard.title"));
    header->addWidget(titleLabel, 0, Qt::AlignVCenter);
    // The stretch pushes the trailing control to the right edge of the header.
    header->addStretch(1);
    if (trailing) {
        // Reparenting here makes the card own a trailing widget that was created without a parent.
        trailing->setParent(this);
        header->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    column->addLayout(header);

    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(spacing);
    column->addLayout(m_content);
}

void SettingsCard::addWidget(QWidget* widget, int stretch)
{
    m_content->addWidget(widget, stretch);
}

void SettingsCard::addLayout(QLayout* layout, int stretch)
{
    m_content->addLayout(layout, stretch);
}

void SettingsCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    painter.fillPath(ContinuousRoundedRect::path(bounds, cornerRadius), UIPalette::cardBackground());
    // Stroked inside the edge: the pen's centre runs half a pen inside.
    QPen stroke(UIPalette::cardStroke(), 1);
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    // The radius shrinks by the same half pixel as the bounds. Example: the 16 px fill corner
    // meets a 15.5 px stroke corner, so the two stay concentric.
    painter.drawPath(ContinuousRoundedRect::path(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5));
}

} // namespace orvik
