#pragma once

#include "model/DockEntry.h"
#include "model/DockSettings.h"

#include <QList>

namespace orvik {

// Where a tile dragged along the dock would land and how far off the dock it must go to be
// removed. Pure measures over the same size rules as DockGeometry, in points; the main axis
// runs along the dock.
class DockDragGeometry {
public:
    DockDragGeometry() = delete;

    // The slot among the other tiles (`entries` without every tile whose id is `dragged`'s)
    // for a pointer at `pointer` along a view `viewLength` long. The row (the others plus the
    // dragged tile and one more spacing) stands centred in the view; the others are measured
    // side by side from its start without the dragged one, and the index is the number of them
    // whose centre lies at or before the pointer, so a pointer exactly on a centre counts as
    // past it. 0 when there are no others. Allocates nothing.
    static int dropIndex(const QList<DockEntry>& entries, const DockEntry& dragged,
                         const DockSettings& settings, bool vertical, double pointer, double viewLength);

    // How far from the dock view's screen-side edge the pointer must be for a pinned tile to
    // count as dragged off the dock: 0.9 icon sizes, the offset from the edge, the padding on
    // both sides and the thickest of `entries` (the dragged tile included).
    static double removalDistance(const QList<DockEntry>& entries, const DockSettings& settings,
                                  bool vertical);
};

} // namespace orvik
