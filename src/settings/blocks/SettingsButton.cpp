/*
 * Paints its own button plate instead of using the desktop style. sizeHint and paintEvent use the
 * same measurements (padding, symbol side and gap, text advance), so the plate fits its centred
 * content exactly. Colours come from the static foreground and fill helpers, keyed by role. The
 * fill brightens while the button is hovered or pressed. Hover is tracked through enter and leave
 * events, and each change schedules a repaint.
 */
#include "settings/blocks/SettingsButton.h"

#include "painting/ContinuousRoundedRect.h"
#include "painting/UIPalette.h"
#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/SettingsStyle.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace orvik {

SettingsButton::SettingsButton(const QString& text, Role role, QWidget* parent)
    : SettingsButton(QString(), text, role, parent)
{}

SettingsButton::SettingsButton(const QString& symbol, const QString& text, Role role, QWidget* parent)
    : QPushButton(text, parent)
    , m_role(role)
    , m_symbol(symbol)
{
    setFont(SettingsStyle::font(SettingsStyle::readableTextSize,
                                role == Role::accent ? QFont::DemiBold : QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Fixed policy, together with minimumSizeHint equal to sizeHint, keeps layouts from stretching
    // or squeezing the button.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Enter in a dialog belongs to its accent button only.
    setAutoDefault(role == Role::accent);
}

QColor SettingsButton::foreground(Role role)
{
    switch (role) {
    case Role::accent:
        return Qt::black;
    case Role::destructive:
        return QColor(255, 105, 97);
    case Role::plain:
        break;
    }
    // Plain falls through the switch to the primary text colour.
    return SettingsStyle::primary();
}

QColor SettingsButton::fill(Role role, bool hovered)
{
    switch (role) {
    case Role::accent:
        return hovered ? UIPalette::accent().lighter(112) : UIPalette::accent();
    case Role::destructive:
        return QColor(255, 69, 58, hovered ? 64 : 38);
    case Role::plain:
        break;
    }
    // A plain plate is white at 10 % opacity, or 16 % when hovered or pressed.
    return SettingsStyle::white(hovered ? 0.16 : 0.10);
}

QSize SettingsButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Example: a 60 px label with a symbol is 24 + 60 + 19 = 103 wide. The height is the larger of
    // 28 and the font height plus 10.
    int width = 2 * horizontalPadding + metrics.horizontalAdvance(text());
    if (!m_symbol.isEmpty())
        width += symbolSide + symbolGap;
    return QSize(width, std::max(plateHeight, metrics.height() + 10));
}

void SettingsButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    // The half-pixel inset keeps the plate's antialiased edge inside the widget.
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A disabled button never shows the hover fill, even under the cursor.
    const bool hovered = m_hovered && isEnabled();
    painter.fillPath(ContinuousRoundedRect::path(plate, 8), fill(m_role, hovered || isDown()));
    if (SettingsStyle::showsFocusRing(*this)) {
        // The ring is white on an accent plate, because an accent-coloured ring would not show
        // against the accent fill.
        painter.setPen(QPen(m_role == Role::accent ? QColor(Qt::white) : UIPalette::accent(), 1.5));
        painter.drawPath(ContinuousRoundedRect::path(plate.adjusted(0.75, 0.75, -0.75, -0.75), 7.5));
    }

    const QColor color = foreground(m_role);
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    const int contentWidth = textWidth + (m_symbol.isEmpty() ? 0 : symbolSide + symbolGap);
    // Centres the symbol-plus-text block. Example: with width 103 and content 79, x starts at 12,
    // which is exactly the padding.
    double x = (width() - contentWidth) / 2.0;
    if (!m_symbol.isEmpty()) {
        const QPixmap glyph = platform::Symbols::pixmap(m_symbol, symbolSide, color, devicePixelRatioF());
        painter.drawPixmap(QPointF(x, (height() - symbolSide) / 2.0), glyph);
        x += symbolSide + symbolGap;
    }
    painter.setPen(color);
    painter.setFont(font());
    // The rectangle is one pixel wider than the measured advance, so rounding cannot clip the last
    // glyph.
    painter.drawText(QRectF(x, 0, textWidth + 1, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

void SettingsButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    // Passing the event on keeps QPushButton's own enter handling.
    QPushButton::enterEvent(event);
}

void SettingsButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

} // namespace orvik
