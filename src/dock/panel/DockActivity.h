#pragma once

namespace orvik {

// The two process-wide facts that other parts of the dock report and the dock tick reads to
// keep an auto-hidden dock revealed and to hold back a display switch. GUI thread only.
class DockActivity {
public:
    DockActivity() = delete;

    // Tile popovers (item options, folder stack, file shelf) currently on screen.
    static int openPopoverCount();
    static void incrementOpenPopoverCount();
    // Never goes below 0, even for a popover that was never counted.
    static void decrementOpenPopoverCount();

    // A tile is being dragged inside the dock.
    static bool isDockDragActive();
    static void setDockDragActive(bool active);

    // Back to the start-up state; for tests.
    static void reset();
};

} // namespace orvik
