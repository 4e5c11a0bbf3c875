/*
 * Draws one clickable row of the options popover: a rounded background that appears only under the
 * pointer, a symbol centred in a fixed column, and a single-line title cut off at the right. Enter
 * and leave events flip m_isHovered and repaint. paintEvent takes its colours from the static
 * foreground and background helpers, so the row's look depends only on the hover and destructive
 * flags. sizeHint uses the same padding, column and gap constants that paintEvent lays out with,
 * so the hinted width fits the whole title.
 */
#include "dock/popovers/OptionRow.h"

#include "painting/ContinuousRoundedRect.h"
#include "platform/linux/themes/Symbols.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace orvik {

OptionRow::OptionRow(const QString& title, const QString& symbol, bool isDestructive, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_isDestructive(isDestructive)
{
    setText(title);
    setCursor(Qt::ArrowCursor);
    // The row is driven by the pointer alone and never takes keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

void OptionRow::setSymbol(const QString& symbol)
{
    // The same symbol needs no repaint.
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

QFont OptionRow::titleFont() const
{
    QFont f = font();
    // A fixed 13 px size, whatever the inherited font size, so sizeHint and paintEvent measure the
    // same font.
    f.setPixelSize(13);
    return f;
}

QSize OptionRow::sizeHint() const
{
    const QFontMetrics metrics(titleFont());
    // Line height, at least 14, plus 5 above and below; a 16 px line gives 26.
    const int height = std::max(metrics.height(), 14) + 2 * verticalPadding;
    // 16 + 18 + 10 = 44 px of padding, symbol column and gap come before the title's full advance.
    const int width = 2 * horizontalPadding + symbolColumnWidth + gap + metrics.horizontalAdvance(text());
    return {width, height};
}

QColor OptionRow::foreground(bool isDestructive, bool isHovered)
{
    if (isDestructive)
        return QColor(255, 69, 58);
    QColor white(Qt::white);
    // Plain text is fully opaque only while hovered.
    if (!isHovered)
        white.setAlphaF(0.85f);
    return white;
}

QColor OptionRow::background(bool isDestructive, bool isHovered)
{
    if (!isHovered)
        return Qt::transparent;
    QColor fill = isDestructive ? QColor(255, 0, 0) : QColor(Qt::white);
    // Destructive rows get a stronger tint than the plain white wash.
    fill.setAlphaF(isDestructive ? 0.15f : 0.08f);
    return fill;
}

void OptionRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = background(m_isDestructive, m_isHovered);
    // A transparent fill, which means the row is not hovered, is not drawn at all.
    if (fill.alpha() > 0)
        painter.fillPath(ContinuousRoundedRect::path(QRectF(rect()), cornerRadius), fill);

    const QColor color = foreground(m_isDestructive, m_isHovered);
    const int symbolSide = 12;
    const QRect symbolColumn(horizontalPadding, 0, symbolColumnWidth, height());
    // The 12 px symbol is centred in the column, one pixel to the right, and centred vertically.
    // The column spans 8..25, so its centre is x 16 and the symbol spans x 11..22.
    const QRect symbolRect(symbolColumn.center().x() - symbolSide / 2 + 1, (height() - symbolSide) / 2,
                           symbolSide, symbolSide);
    // The symbol is rendered at the widget's device pixel ratio.
    painter.drawPixmap(symbolRect,
                       platform::Symbols::pixmap(m_symbol, symbolSide, color, devicePixelRatioF()));

    painter.setFont(titleFont());
    painter.setPen(color);
    // Text starts after the padding, column and gap (x 36) and stops 8 px before the right edge.
    const QRect textRect =
        rect().adjusted(horizontalPadding + symbolColumnWidth + gap, 0, -horizontalPadding, 0);
    // Elided to the text width, so a long title ends in an ellipsis within the row.
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}

void OptionRow::enterEvent(QEnterEvent* event)
{
    // Repaints so the fill and the text colour follow the hover flag; the base class still gets
    // the event.
    m_isHovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void OptionRow::leaveEvent(QEvent* event)
{
    // Clears the hover flag and repaints, as enterEvent does in reverse.
    m_isHovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace orvik
