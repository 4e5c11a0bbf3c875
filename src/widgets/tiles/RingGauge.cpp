#include "widgets/tiles/RingGauge.h"

#include "animation/Glide.h"
#include "widgets/tiles/TileDrawing.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvik {

double RingGauge::drawnFraction(double value)
{
    if (!std::isfinite(value))
        value = 0;
    return std::max(std::min(value, 1.0), 0.001);
}

double RingGauge::visibleStep(double side, double pixelScale)
{
    const double circumference = std::numbers::pi * side * pixelScale;
    return circumference > 1 ? 0.25 / circumference : 0.25;
}

void RingGauge::noteRing(Glide& arc, double side, double pixelScale)
{
    const double step = visibleStep(side, pixelScale);
    if (arc.visibleStep() == 0 || step < arc.visibleStep())
        arc.setVisibleStep(step);
}

void RingGauge::paintRing(QPainter& painter, const QRectF& rect, double value, const QColor& color,
                          double lineWidth)
{
    const double side = std::min(rect.width(), rect.height());
    if (!(side > 0))
        return;
    const QRectF circle(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(TileDrawing::white(0.15), lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);
    // From 12 o'clock clockwise: Qt counts angles anticlockwise from 3 o'clock in 1/16 degree.
    const double fraction = drawnFraction(value);
    QPainterPath arc;
    arc.arcMoveTo(circle, 90);
    arc.arcTo(circle, 90, -360 * fraction);
    painter.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(arc);
    painter.restore();
}

void RingGauge::paint(QPainter& painter, const QRectF& rect, double value, const QString& label,
                      const QString& symbol, const QColor& color, double size)
{
    if (!(size > 0))
        return;
    const QRectF gauge(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    const double pad = size * 0.15;
    const QRectF area = gauge.adjusted(pad, pad, -pad, -pad);
    paintRing(painter, area, value, color, size * 0.08);
    const double labelHeight = TileDrawing::textSize(painter, label, size * 0.22, QFont::DemiBold).height();
    const double symbolSide = symbol.isEmpty() ? 0 : size * 0.14;
    const double top = area.center().y() - (symbolSide + labelHeight) / 2;
    if (!symbol.isEmpty())
        TileDrawing::symbol(painter, QPointF(area.center().x(), top + symbolSide / 2), symbol, symbolSide,
                            color);
    TileDrawing::text(painter, QRectF(gauge.left(), top + symbolSide, gauge.width(), labelHeight), label,
                      size * 0.22, QFont::DemiBold, Qt::white);
}

} // namespace orvik
