#pragma once

#include "model/DockEntry.h"
#include "model/DockSettings.h"

#include <QList>
#include <QSizeF>

namespace orvik {

// The dock's size rules. The panel, the plate, the tiles, the drag handling and the settings
// preview all measure with these, so they always agree. Lengths are in points; the main axis
// runs along the dock (x on a bottom dock, y on a side dock), the cross axis across it.
class DockGeometry {
public:
    DockGeometry() = delete;

    // Width and height of one tile before magnification.
    static QSizeF entrySize(const DockEntry& entry, const DockSettings& settings, bool vertical);
    // A widget tile of `kind` drawn for an icon side of `size` with the item's own scales.
    static QSizeF widgetSize(WidgetKind kind, double size, double widthScale, double heightScale,
                             const DockSettings& settings, bool vertical);
    // The tile's length along the dock and its thickness across it.
    static double mainExtent(const DockEntry& entry, const DockSettings& settings, bool vertical);
    static double crossExtent(const DockEntry& entry, const DockSettings& settings, bool vertical);

    // Length of the plate along the dock, paddings included.
    static double totalLength(const QList<DockEntry>& entries, const DockSettings& settings, bool vertical);
    // The thickest tile across the dock (no padding).
    static double maxThickness(const QList<DockEntry>& entries, const DockSettings& settings, bool vertical);
    // Every tile's centre along the dock, from the plate's leading edge.
    static QList<double> centers(const QList<DockEntry>& entries, const DockSettings& settings,
                                 bool vertical);
    // The dock panel: room for the fully magnified row, its label and the transparent headroom.
    static QSizeF windowSize(const QList<DockEntry>& entries, const DockSettings& settings, bool vertical);

    // The magnification the panel makes room for: `magnificationScale`, or 1 when off.
    static double effectiveMagnification(const DockSettings& settings);

    // The smallest icon size a dock shrinks to when it would be longer than its screen edge.
    static constexpr double minimumFittedIconSize = 16;
    // The settings a dock of `entries` is drawn with on a screen edge `length` long: unchanged
    // when its panel (windowSize) fits, else with the icon size, and the spacing with it, made
    // just small enough for the panel to fit, but never below minimumFittedIconSize (or above
    // the icon size set). Only the drawing changes; the settings kept are the user's.
    static DockSettings fittedToLength(const QList<DockEntry>& entries, const DockSettings& settings,
                                       bool vertical, double length);
};

} // namespace orvik
