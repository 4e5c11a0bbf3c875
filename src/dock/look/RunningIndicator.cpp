#include "dock/look/RunningIndicator.h"

#include "painting/BlurredShadow.h"
#include "painting/ContinuousRoundedRect.h"
#include "painting/DockColors.h"

#include <QPainter>

namespace orvik {

QSizeF RunningIndicator::size(IndicatorStyle style, bool vertical)
{
    switch (style) {
    case IndicatorStyle::dot:
        return {4, 4};
    case IndicatorStyle::line:
        return vertical ? QSizeF(3, 14) : QSizeF(14, 3);
    case IndicatorStyle::glow:
        return vertical ? QSizeF(3, 18) : QSizeF(18, 3);
    case IndicatorStyle::none:
        break;
    }
    return {0, 0};
}

QRectF RunningIndicator::frameFor(const QRectF& icon, IndicatorStyle style, DockPosition position,
                                  double padding)
{
    const bool vertical = position != DockPosition::bottom;
    const QSizeF s = size(style, vertical);
    const double d = padding * 0.5 + 2.0;
    switch (position) {
    case DockPosition::left:
        return {icon.left() - d, icon.center().y() - s.height() / 2, s.width(), s.height()};
    case DockPosition::right:
        return {icon.right() - s.width() + d, icon.center().y() - s.height() / 2, s.width(), s.height()};
    case DockPosition::bottom:
        break;
    }
    return {icon.center().x() - s.width() / 2, icon.bottom() - s.height() + d, s.width(), s.height()};
}

void RunningIndicator::paint(QPainter& painter, const QRectF& frame, IndicatorStyle style,
                             const QColor& color)
{
    if (style == IndicatorStyle::none || frame.isEmpty()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (style == IndicatorStyle::glow) {
        // Two glows, the wide one below: the colour at 80 % blurred by 8, the colour blurred by 4.
        BlurredShadow::drawRoundedRect(painter, frame, std::min(frame.width(), frame.height()) / 2,
                                       withOpacity(color, 0.8), 8.0);
        BlurredShadow::drawRoundedRect(painter, frame, std::min(frame.width(), frame.height()) / 2, color,
                                       4.0);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    if (style == IndicatorStyle::dot) {
        painter.drawEllipse(frame);
    } else {
        painter.drawPath(ContinuousRoundedRect::capsule(frame));
    }
    painter.restore();
}

} // namespace orvik
