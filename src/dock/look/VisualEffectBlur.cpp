#include "dock/look/VisualEffectBlur.h"

#include <QLinearGradient>
#include <QPainter>

namespace orvik {

QColor VisualEffectBlur::materialColor(BlendingMode mode)
{
    // Within a window there is an opaque backdrop to blend with, so the material can be a
    // little lighter; over the desktop it stays dark enough for icons and labels on any wallpaper.
    return mode == BlendingMode::withinWindow ? QColor::fromRgbF(0.14f, 0.14f, 0.15f, 0.66f)
                                              : QColor::fromRgbF(0.12f, 0.12f, 0.13f, 0.72f);
}

void VisualEffectBlur::paint(QPainter& painter, const QPainterPath& shape, BlendingMode mode)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(materialColor(mode));
    painter.drawPath(shape);
    // A faint top-lit sheen, as light scattered in frosted glass.
    const QRectF bounds = shape.boundingRect();
    QLinearGradient sheen(bounds.topLeft(), bounds.bottomLeft());
    sheen.setColorAt(0.0, QColor::fromRgbF(1, 1, 1, 0.06f));
    sheen.setColorAt(1.0, QColor::fromRgbF(1, 1, 1, 0.0f));
    painter.setBrush(sheen);
    painter.drawPath(shape);
    painter.restore();
}

} // namespace orvik
