#pragma once

#include <optional>

namespace orvik::platform {

// Whether the desktop's colour scheme is dark, read from the local setting (never over the
// bus, so it cannot block); nothing when the desktop has no such setting.
std::optional<bool> desktopPrefersDark();

} // namespace orvik::platform
