#pragma once

#include "platform/Trash.h"

#include <chrono>
#include <thread>

namespace orvik::test {

// File times come from the kernel's coarse clock, which moves a few milliseconds at a time.
// Waits until it has moved on, so that whatever happens next is stamped later than what came
// before (the emptying of the Trash tells items trashed after its start by that time).
inline void waitForFileClockTick()
{
    const qint64 start = platform::Trash::fileClockNs();
    while (platform::Trash::fileClockNs() == start)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace orvik::test
