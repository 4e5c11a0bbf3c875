/*
 * Paints one sidebar row by hand: an optional rounded highlight, a rounded tile carrying the
 * page's symbol, the title, and a focus ring. Two flags drive the look: m_selected, set by the
 * sidebar, and m_hovered, set by enter and leave events; each change calls update, so paintEvent
 * redraws from them. sizeHint and paintEvent share the padding, tile and spacing constants, so the
 * hinted size matches what is drawn.
 */
#include "settings/frame/SidebarButton.h"

#include "painting/ContinuousRoundedRect.h"
#include "painting/UIPalette.h"
#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/SettingsStyle.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace orvik {

SidebarButton::SidebarButton(SettingsPage page, QWidget* parent)
    : QAbstractButton(parent)
    , m_page(page)
{
    // The page's raw value in the object name gives each row a distinct name.
    setObjectName(QStringLiteral("SidebarButton.") + SettingsPages::rawValue(page));
    setText(SettingsPages::title(page));
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the rows, but a mouse click does not move focus to them.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

void SidebarButton::setSelected(bool selected)
{
    // The sidebar calls this for every row on each selection; the early return skips repainting
    // rows that did not change.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QSize SidebarButton::sizeHint() const
{
    const QFontMetrics metrics(SettingsStyle::font(13, QFont::DemiBold));
    // Measured with the selected (DemiBold) weight, so the hint fits the bolder title. For a title
    // 60 pixels wide: 2·8 + 26 + 10 + 60 = 112.
    const int width = 2 * horizontalPadding + symbolTileSide + spacing + metrics.horizontalAdvance(text());
    // Example: with a font height of 26 or less, the height is 2·6 + 26 = 38.
    const int height = 2 * verticalPadding + std::max(symbolTileSide, metrics.height());
    return QSize(width, height);
}

void SidebarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF row = rect();

    if (m_selected || m_hovered) {
        // The selected highlight is twice as opaque as the hover one, and selection wins when both
        // apply.
        painter.fillPath(ContinuousRoundedRect::path(row, 9), SettingsStyle::white(m_selected ? 0.08 : 0.04));
    }

    // The tile is inset horizontalPadding from the left and centred vertically; in a row 38 high
    // its top is at (38 − 26) / 2 = 6.
    const QRectF tile(horizontalPadding, (row.height() - symbolTileSide) / 2.0, symbolTileSide,
                      symbolTileSide);
    painter.fillPath(ContinuousRoundedRect::path(tile, 7),
                     m_selected ? UIPalette::accent() : SettingsStyle::white(0.07));
    // A black glyph on the accent tile when selected, otherwise a light glyph on a faint tile.
    const QColor glyph = m_selected ? QColor(Qt::black) : SettingsStyle::white(0.85);
    const int glyphSide = 14;
    const QPixmap symbol =
        platform::Symbols::pixmap(SettingsPages::symbol(m_page), glyphSide, glyph, devicePixelRatioF());
    // Offsetting by half the glyph side puts the pixmap's centre on the tile's centre.
    painter.drawPixmap(QPointF(tile.center().x() - glyphSide / 2.0, tile.center().y() - glyphSide / 2.0),
                       symbol);

    painter.setFont(SettingsStyle::font(13, m_selected ? QFont::DemiBold : QFont::Medium));
    painter.setPen(palette().color(QPalette::WindowText));
    // The text runs from spacing after the tile to horizontalPadding before the right edge. In a
    // row 200 wide: the tile ends at 34, so x = 44 and width = 200 − 34 − 10 − 8 = 148.
    const QRectF textRect(tile.right() + spacing, 0, row.width() - tile.right() - spacing - horizontalPadding,
                          row.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());

    if (SettingsStyle::showsFocusRing(*this)) {
        QPen focus(UIPalette::accent(), 1);
        painter.setPen(focus);
        // The half-pixel inset puts the 1-pixel stroke inside the row's bounds, so its edges are
        // not cut off.
        painter.drawPath(ContinuousRoundedRect::path(row.adjusted(0.5, 0.5, -0.5, -0.5), 9));
    }
}

void SidebarButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    // Forwarding to the base class keeps QAbstractButton's own handling of the event.
    QAbstractButton::enterEvent(event);
}

void SidebarButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace orvik
