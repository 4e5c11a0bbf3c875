#pragma once

namespace orvik {

// A tile dragged off the dock collapses: it takes no length along the dock and cancels the
// spacing before it, so its neighbours close up completely.
struct CollapseModifier {
    bool isCollapsed = false;
    double spacing = 0;

    // The tile's length along the dock.
    double mainLength(double length) const { return isCollapsed ? 0.0 : length; }
    // The padding before the tile along the dock (leading on a horizontal dock, top on a
    // vertical one).
    double leadingPadding() const { return isCollapsed ? -spacing : 0.0; }
};

} // namespace orvik
