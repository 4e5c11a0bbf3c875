#pragma once

#include "dock/view/DockDrag.h"
#include "model/DockEntry.h"
#include "model/DockPosition.h"
#include "model/DockSettings.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace orvik {

// Where one tile stands in the dock view and how much it is magnified.
struct DockLayoutTile {
    QRectF frame;
    double scale = 1;
    // Dragged off the dock: drawn nowhere and taking no room.
    bool collapsed = false;
};

// The dock strip's layout as a pure function of the shown tiles, the settings, the edge, the
// pointer, the drag and the view size. It is split in three steps so that a 60 Hz frame
// allocates nothing: setContent() measures the tiles once per change of the tiles or the
// settings; magnify() turns a pointer into target scales; place() stacks the tiles for any set
// of scales (the targets, or the values an animation shows on the way to them).
//
// Coordinates are the dock view's own ("dock" space): origin top-left, y down, in points. The
// row is centred along the view's main axis and stands `bottomOffset` + `padding` off the
// screen edge; the plate keeps its unmagnified thickness and stretches along the padded row.
class DockLayout {
public:
    // `shown` is the row as drawn (a dragged tile already moved to its target slot);
    // `collapsedId` names a tile that takes no room (dragged off the dock), empty for none.
    void setContent(const QList<DockEntry>& shown, const DockSettings& settings, DockPosition position,
                    const QString& collapsedId = {});

    // Target scales for a pointer in view coordinates. With a drag in progress the pointer
    // counts exactly while the drag is not outside; otherwise only within the band along the
    // screen edge that the magnified row can reach.
    void magnify(const std::optional<QPointF>& pointer, const std::optional<DockDrag>& drag,
                 const QSizeF& viewSize);

    // Stacks the tiles for `scales` (one per shown tile) into `tiles`, reusing its storage,
    // and returns the plate's rectangle.
    QRectF place(const std::vector<double>& scales, const QSizeF& viewSize,
                 std::vector<DockLayoutTile>& tiles) const;

    // Results of the last magnify(), one scale per shown tile.
    const std::vector<double>& scales() const { return m_scales; }
    // Index into the shown tiles of the tile under the pointer, -1 for none.
    int hoveredIndex() const { return m_hovered; }
    bool isPointerActive() const { return m_pointerActive; }

    int count() const { return static_cast<int>(m_tiles.size()); }
    bool isVertical() const { return m_vertical; }
    DockPosition position() const { return m_position; }
    // Unmagnified row length and thickness of the tiles that take room.
    double totalLength() const { return m_totalLength; }
    double thickness() const { return m_thickness; }

    // The row as drawn during a drag: the dragged tile moved to its target slot among the
    // others (clamped); the tiles unchanged without a drag or when the dragged tile is gone.
    static QList<DockEntry> reorderedEntries(const QList<DockEntry>& entries,
                                             const std::optional<DockDrag>& drag);

    static bool isVertical(DockPosition position) {
        return position == DockPosition::left || position == DockPosition::right;
    }

    // The magnification of a tile whose centre lies `distance` from the pointer along the
    // dock and which is `mainExtent` long: full under the pointer (a long tile across its
    // whole length but the outer half icon at each end), falling off along a cosine over 2.5
    // icon sizes; tiles longer than an icon are damped so a wide widget does not balloon.
    static double magnifiedScale(double distance, double mainExtent, const DockSettings& settings);

    // The band along the screen edge in which the pointer magnifies: as deep as the fully
    // magnified row with its offset and padding, plus 2 pt.
    static double pointerBandDepth(const DockSettings& settings, double thickness);

    // Distance of a view point from the view's screen-side edge.
    static double edgeDistance(DockPosition position, const QPointF& point, const QSizeF& viewSize);

private:
    struct Tile {
        double mainExtent = 0;
        double crossExtent = 0;
        // Spacers and separators grow along the dock only.
        bool crossScales = true;
        bool collapsed = false;
    };

    std::vector<Tile> m_tiles;
    std::vector<double> m_scales;
    DockPosition m_position = DockPosition::bottom;
    bool m_vertical = false;
    double m_iconSize = 0;
    double m_spacing = 0;
    double m_padding = 0;
    double m_bottomOffset = 0;
    DockSettings m_settings;
    double m_totalLength = 0;
    double m_thickness = 0;
    int m_hovered = -1;
    bool m_pointerActive = false;
};

} // namespace orvik
