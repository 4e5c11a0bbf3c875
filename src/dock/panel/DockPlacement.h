#pragma once

#include "dock/panel/DockScreens.h"
#include "model/DockPosition.h"
#include "model/DockScreenMode.h"
#include "model/DockSettings.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace orvik {

// Where the dock panel stands: which display, which frame on it, shown or tucked away, and
// when the pointer touches a display's dock edge. Pure rules in global coordinates (top-left
// origin, y down, points), so they are checked with tables of screens.
class DockPlacement {
public:
    DockPlacement() = delete;

    // Pointer containment: the left and top edges belong to the rectangle, the right and bottom
    // ones do not, so a pointer on the boundary of two displays is on exactly one of them.
    static bool contains(const QRectF& rect, const QPointF& point);

    // Index of the display the dock stands on, or -1 when there is no display at all. The
    // first display is the fallback: for `primary`, and whenever the followed display or the
    // named one is not connected.
    static int targetScreenIndex(const QList<DockScreen>& screens, DockScreenMode mode,
                                 const QString& screenName, const std::optional<QString>& followDisplayID);

    // How far a tucked panel moves off its edge: the unmagnified plate and its offset plus 24.
    static double tuckDistance(const DockSettings& settings, double maxThickness);
    // How deep the dock at rest reaches from its edge: its offset and its unmagnified plate.
    static double restDepth(const DockSettings& settings, double maxThickness);
    // A panel window of `size` cut to `depth` across the dock's edge, for a window manager that
    // keeps other windows out of all of a dock window (as one of its bars).
    static QSizeF atRest(const QSizeF& size, DockPosition position, double depth);
    // The band of `frame` along the dock's edge that the dock at rest covers, `depth` deep.
    static QRect restBand(const QRect& frame, DockPosition position, double depth);
    // The screen edge the dock stands on.
    static Qt::Edge edge(DockPosition position);

    // How long the panel may be along the dock's edge of `screen`: the visible frame's width for
    // a bottom dock, its height for a side dock.
    static double edgeLength(const DockScreen& screen, DockPosition position);

    // The panel's frame for a panel of `windowSize` on `screen`: on the edge of the display's
    // visible frame (beside the panels other programs keep along it), centred along that edge
    // and at most as long as it. Tucked, it moves off the display's own edge by `tuckDistance`
    // beyond those panels.
    static QRectF panelFrame(const DockScreen& screen, const QSizeF& windowSize, DockPosition position,
                             double tuckDistance, bool tucked);

    // The pointer touches the display's edge on the dock's side: within 2 pt of the bottom or
    // left edge, 3 pt of the right edge, and inside the display grown by 1 pt.
    static bool isMouseAtDockEdge(const DockScreen& screen, const QPointF& point, DockPosition position);

    // Whole window pixels covering `frame`; edges that lie on whole pixels stay exactly there.
    static QRect windowGeometry(const QRectF& frame) { return frame.toAlignedRect(); }
};

} // namespace orvik
