#pragma once

namespace orvik::platform {

// Loads GIO's virtual file system on a worker while the rest of start-up goes on. The first
// .desktop lookup needs it, and making it may start the desktop's VFS daemon over the session bus
// and wait for it; begun early, that wait overlaps with connecting to the display instead of
// holding up the dock's first frame. A lookup that comes first simply waits for the same VFS,
// which GIO makes only once. The worker is counted among the dock's workers, which the end of the
// program waits for only briefly: a VFS daemon that never answers does not hold the dock up.
class GioWarmUp {
public:
    GioWarmUp();

    GioWarmUp(const GioWarmUp&) = delete;
    GioWarmUp& operator=(const GioWarmUp&) = delete;
};

} // namespace orvik::platform
