#include "dock/view/WidgetTilePainter.h"

namespace orvik {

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
