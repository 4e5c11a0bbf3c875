#include "widgets/tiles/TileContent.h"

namespace orvik {

QString TileContent::buttonAt(const TileLayout&, const QPointF&) const
{
    return {};
}

void TileContent::click(const QString&) {}

void TileContent::paintLive(QPainter&, const TileLayout&) {}

QString TileContent::toolTip(const TileLayout&, const QPointF&) const
{
    return {};
}

} // namespace orvik
