#include "dock/view/TilePainter.h"

namespace orvik {

void TilePainter::paintOverlay(QPainter&, const DockEntry&, const QRectF&, const TileState&,
                               const DockSettings&) {}

} // namespace orvik
