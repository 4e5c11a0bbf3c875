#pragma once

#include <thread>

namespace orvik::platform {

// Loads GIO's virtual file system on a thread of its own while the rest of start-up goes on.
// The first .desktop lookup needs it, and making it may start the desktop's VFS daemon over
// the session bus and wait for it; begun early, that wait overlaps with connecting to the
// display instead of holding up the dock's first frame. A lookup that comes first simply
// waits for the same VFS, which GIO makes only once. The thread is joined on destruction.
class GioWarmUp {
public:
    GioWarmUp();
    ~GioWarmUp();

    GioWarmUp(const GioWarmUp&) = delete;
    GioWarmUp& operator=(const GioWarmUp&) = delete;

private:
    std::thread m_thread;
};

} // namespace orvik::platform
