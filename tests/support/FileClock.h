#pragma once

#include "platform/files/Trash.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace orvik::test {

// The emptying of the Trash tells items trashed after its start by the kernel's coarse clock, which
// no file written later is stamped before. A file written less than a tick earlier may be stamped
// up to a tick after it, though, as file systems stamp finely when asked for it. Waits until the
// coarse clock has passed the present moment, so that whatever happens next is stamped later than
// everything before.
inline void waitForFileClockTick()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 present = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    while (platform::Trash::fileClockNs() <= present)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace orvik::test
