#include "painting/WidgetTilePainter.h"

namespace orvik {

void WidgetTilePainter::paintStill(QPainter& painter, const QRectF& frame, const WidgetTileParams& params,
                                   const DockSettings& settings)
{
    paint(painter, frame, params, settings);
}

void WidgetTilePainter::paintLive(QPainter&, const QRectF&, const WidgetTileParams&, const DockSettings&) {}

QString WidgetTilePainter::buttonAt(const QRectF&, const QPointF&, const WidgetTileParams&,
                                    const DockSettings&) const
{
    return {};
}

void WidgetTilePainter::click(const QString&, const WidgetTileParams&) {}

QString WidgetTilePainter::toolTip(const QRectF&, const QPointF&, const WidgetTileParams&,
                                   const DockSettings&) const
{
    return {};
}

} // namespace orvik
