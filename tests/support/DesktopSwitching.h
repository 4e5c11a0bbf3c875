#pragma once

#include "platform/Desktops.h"

#include <cstdint>

namespace orvik::test {

// Switches the window manager to the EWMH desktop `index` (0-based) with wmctrl, as a user's
// pager would.
bool switchToDesktop(int index);

// Waits for `desktops` to report `id`, following its change signal.
bool waitForDesktop(platform::Desktops& desktops, std::uint64_t id);

// Switches to desktop `index` and waits until `desktops` has signalled it, as the running
// application would see it. A window manager that has only just started may drop a request,
// so it is repeated.
bool switchAndReport(platform::Desktops& desktops, int index);

} // namespace orvik::test
