#pragma once

#include "model/RawValueEnum.h"

namespace orvik {

// The screen edge the dock stands on.
enum class DockPosition {
    bottom,
    left,
    right,
};

template <> struct EnumRawValues<DockPosition> {
    static constexpr std::string_view typeName = "DockPosition";
    static constexpr std::array<std::string_view, 3> values = {"bottom", "left", "right"};
};

} // namespace orvik
