#include "settings/blocks/ActionTile.h"

#include "painting/ContinuousRoundedRect.h"
#include "painting/UIPalette.h"
#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/SettingsStyle.h"

#include <QEasingCurve>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include <cmath>

namespace orvik {

namespace {

constexpr int verticalPadding = 16;
constexpr int plateSide = 40;
constexpr int stackSpacing = 10;
constexpr int sidePadding = 8;
constexpr double hoverScale = 1.02;

QColor mix(const QColor& from, const QColor& to, double t)
{
    auto lerp = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

} // namespace

ActionTile::ActionTile(const QString& title, const QString& symbol, const QColor& color, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_color(color)
    , m_hover(this, 120)
{
    setObjectName(QStringLiteral("ActionTile"));
    setText(title);
    setFont(SettingsStyle::font(12, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ActionTile::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

QRectF ActionTile::titleRect(double width) const
{
    const QFontMetrics metrics(font());
    const QRect bounds = metrics.boundingRect(QRect(0, 0, int(width) - 2 * sidePadding, 1000),
                                              Qt::AlignHCenter | Qt::TextWordWrap, text());
    return QRectF(sidePadding, verticalPadding + plateSide + stackSpacing, width - 2 * sidePadding,
                  bounds.height());
}

int ActionTile::heightForWidth(int width) const
{
    return int(std::ceil(titleRect(width).bottom())) + verticalPadding;
}

QSize ActionTile::sizeHint() const
{
    const int width = std::max(120, QFontMetrics(font()).horizontalAdvance(text()) + 2 * sidePadding);
    return QSize(width, heightForWidth(width));
}

QSize ActionTile::minimumSizeHint() const
{
    return QSize(plateSide + 2 * sidePadding, heightForWidth(plateSide + 2 * sidePadding));
}

void ActionTile::enterEvent(QEnterEvent* event)
{
    m_hover.setHovered(true);
    QAbstractButton::enterEvent(event);
}

void ActionTile::leaveEvent(QEvent* event)
{
    m_hover.setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void ActionTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = m_hover.progress();
    // The tile rests a little inside its bounds, so the hovered growth stays within them.
    const QRectF bounds = rect();
    const double scale = (1 + (hoverScale - 1) * t) / hoverScale;
    painter.translate(bounds.center());
    painter.scale(scale, scale);
    painter.translate(-bounds.center());

    const QPainterPath card = ContinuousRoundedRect::path(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 14);
    painter.fillPath(card, UIPalette::cardBackground());
    painter.setPen(QPen(mix(UIPalette::cardStroke(), SettingsStyle::white(0.18), t), 1));
    painter.drawPath(card);
    if (SettingsStyle::showsFocusRing(*this)) {
        painter.setPen(QPen(UIPalette::accent(), 1));
        painter.drawPath(card);
    }

    // The stack sits in the middle when the row makes the tile taller than its content.
    const double offset = std::max(0.0, (bounds.height() - heightForWidth(width())) / 2.0);
    painter.translate(0, offset);
    const QRectF plate(bounds.center().x() - plateSide / 2.0, verticalPadding, plateSide, plateSide);
    const QPainterPath platePath = ContinuousRoundedRect::path(plate, 11);
    painter.fillPath(platePath, SettingsStyle::white(0.07));
    if (m_color.isValid() && t > 0) {
        QColor wash = m_color;
        wash.setAlphaF(float(0.16 * t));
        painter.fillPath(platePath, wash);
    }
    const int glyph = 20;
    const QColor glyphColor = mix(SettingsStyle::white(0.9), UIPalette::accent(), t);
    painter.drawPixmap(QPointF(plate.center().x() - glyph / 2.0, plate.center().y() - glyph / 2.0),
                       platform::Symbols::pixmap(m_symbol, glyph, glyphColor, devicePixelRatioF()));

    painter.setPen(SettingsStyle::primary());
    painter.setFont(font());
    painter.drawText(titleRect(bounds.width()), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}

} // namespace orvik
