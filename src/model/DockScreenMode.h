#pragma once

#include "model/RawValueEnum.h"

namespace orvik {

// Which display shows the dock: the first one, the one whose dock edge the pointer last
// rested at, or the one named in the settings.
enum class DockScreenMode {
    primary,
    followMouse,
    specific,
};

template <> struct EnumRawValues<DockScreenMode> {
    static constexpr std::string_view typeName = "DockScreenMode";
    static constexpr std::array<std::string_view, 3> values = {"primary", "followMouse", "specific"};
};

} // namespace orvik
