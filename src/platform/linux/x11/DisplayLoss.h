#pragma once

#include <functional>

namespace orvik::platform {

// The end of the program's connection to its X11 display (the X server killed or gone, the
// dock's connection closed by the server), however it is noticed first: Qt's xcb platform says
// "The X11 connection broke" through its logging and calls exit(1) at once, and the dock's own
// connections to the same server break at the same moment. Either way the program's `lost`
// routine runs once, on the GUI thread, before anything else is done about it, so the program
// can write what it has not saved and give back what it changed.
class DisplayLoss {
public:
    // Watches Qt's connection from here on; `lost` is expected to end the process. Call once,
    // after the application object exists.
    static void watch(std::function<void()> lost);

    // One of the program's own connections to the display broke: when Qt's connection has
    // broken too (a round trip on it fails), the display is lost for the whole program and
    // `lost` runs; a connection the server closed alone is left to its owner. GUI thread only.
    static void connectionBroke();
};

} // namespace orvik::platform
