#pragma once

#include "model/DockSettings.h"
#include "model/WidgetKind.h"

#include <QRectF>

namespace orvik {

// Where and how large one widget tile is drawn, worked out once per paint and handed to its
// content. Lengths are in device-independent pixels of the host.
struct TileLayout {
    WidgetKind kind = WidgetKind::clock;
    // The icon side the tile is laid out from (magnified in the dock).
    double size = 0;
    // The tile's full width and height: its slot.
    double width = 0;
    double height = 0;
    // The tile stands in a side dock.
    bool compact = false;
    // The slot, and the visible rounded box inside it (smaller by the common icon shape's
    // margin); contents are laid out in the box and clipped to its rounded outline.
    QRectF frame;
    QRectF box;
    double radius = 0;
    const DockSettings* settings = nullptr;

    // The content size for the kinds whose text grows with the tile's height: the icon size
    // for a one-icon-high tile, 1.45 icon sizes for a two-icon-high one.
    double scaledSize() const;
};

} // namespace orvik
