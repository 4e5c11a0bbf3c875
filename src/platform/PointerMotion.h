#pragma once

#include <functional>

namespace orvik::platform {

// Tells a poller of the pointer that the pointer moved, so the poller can sleep while it rests.
class PointerMotion {
public:
    virtual ~PointerMotion() = default;

    // False where motion can't be reported (no X server, no XInput2): the poller keeps polling.
    virtual bool canReportMotion() const = 0;
    // Calls `moved` once, at the next pointer motion anywhere on the screen, or on the next turn
    // of the event loop when the pointer has moved since its position was last read. A later
    // call replaces the earlier one.
    virtual void notifyOnNextMotion(std::function<void()> moved) = 0;
    // Drops the pending call of notifyOnNextMotion(), if any.
    virtual void cancelMotionNotification() = 0;
};

} // namespace orvik::platform
