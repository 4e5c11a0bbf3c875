#pragma once

#include <functional>

namespace orvik {

// The shared services the dock's contents drive: created at start-up in a fixed order, and
// told to look again whenever the dock's items or settings change. Each decides for itself
// whether it has work (whether its widget is in the dock, say), polls only while it has, and
// never fails outward; being told to look again is what restarts a poll that had stopped.
struct SharedServices {
    // Creates every service that does not exist yet; each starts its first refresh.
    std::function<void()> create;
    // Asks every service to look at the dock's items and settings again.
    std::function<void()> refresh;

    // The process's services.
    static SharedServices system();
};

} // namespace orvik
