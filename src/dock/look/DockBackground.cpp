#include "dock/look/DockBackground.h"

#include "dock/look/BlurredShadow.h"
#include "dock/look/ContinuousRoundedRect.h"
#include "dock/look/DockColors.h"
#include "dock/look/VisualEffectBlur.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orvik {

double DockBackground::shadowReach()
{
    return 3.0 * shadowRadius / 2.0 + std::abs(shadowOffsetY) + 1.0;
}

void DockBackground::paint(QPainter& painter, const QRectF& plate, const DockSettings& settings,
                           bool vertical, bool isPreview, std::optional<double> cornerRadius)
{
    if (plate.isEmpty()) {
        return;
    }
    const double radius = cornerRadius.value_or(settings.cornerRadius);
    const QPainterPath shape = ContinuousRoundedRect::path(plate, radius);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The shadow goes first, below the fill. With the shadow off nothing is drawn, but the
    // plate keeps its place: the layout never depends on it.
    if (settings.shadow) {
        BlurredShadow::drawRoundedRect(painter, plate, radius, withOpacity(Qt::black, shadowOpacity),
                                       shadowRadius, QPointF(0, shadowOffsetY));
    }

    painter.setPen(Qt::NoPen);
    switch (settings.backgroundStyle) {
    case BackgroundStyle::glass: {
        // The material, then the tint over it: behind the window on the desktop, within the
        // window in the settings window's preview.
        VisualEffectBlur::paint(painter, shape,
                                isPreview ? VisualEffectBlur::BlendingMode::withinWindow
                                          : VisualEffectBlur::BlendingMode::behindWindow);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(settings.tint));
        painter.drawPath(shape);
        break;
    }
    case BackgroundStyle::solid:
        painter.setBrush(toQColor(settings.tint));
        painter.drawPath(shape);
        break;
    case BackgroundStyle::gradient: {
        // Leading to trailing on a horizontal dock, top to bottom on a vertical one.
        QLinearGradient gradient(plate.topLeft(), vertical ? plate.bottomLeft() : plate.topRight());
        gradient.setColorAt(0.0, toQColor(settings.tint));
        gradient.setColorAt(1.0, toQColor(settings.gradientEnd));
        painter.setBrush(gradient);
        painter.drawPath(shape);
        break;
    }
    }

    // The border lies inside the edge: the ring between the shape and the shape inset by the
    // width, so the plate's outer size is the same with or without a border.
    const double borderWidth = settings.borderWidth;
    if (std::isfinite(borderWidth) && borderWidth > 0.0) {
        const double inset = std::min(borderWidth, std::min(plate.width(), plate.height()) / 2.0);
        const QRectF inner = plate.adjusted(inset, inset, -inset, -inset);
        QPainterPath ring = shape;
        if (!inner.isEmpty()) {
            ring.addPath(ContinuousRoundedRect::path(inner, std::max(radius - inset, 0.0)));
        }
        ring.setFillRule(Qt::OddEvenFill);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(settings.borderColor));
        painter.drawPath(ring);
    }
    painter.restore();
}

} // namespace orvik
