#include "dock/view/TilePainter.h"

namespace orvik {

void TilePainter::paintOverlay(QPainter&, const DockEntry&, const QRectF&, const TileState&,
                               const DockSettings&) {}

QRectF TilePainter::reach(const DockEntry&, const QRectF&, const TileState&, const DockSettings&) const
{
    constexpr double everywhere = 1e9;
    return {-everywhere / 2, -everywhere / 2, everywhere, everywhere};
}

std::optional<QRectF> TilePainter::overlayReach(const DockEntry&, const QRectF&, const TileState&,
                                                const DockSettings&) const
{
    return std::nullopt;
}

void TilePainter::warmOverlay(QPainter&, const DockEntry&, const QRectF&, const TileState&,
                              const DockSettings&)
{}

void TilePainter::retainTiles(const QSet<QString>&) {}

} // namespace orvik
