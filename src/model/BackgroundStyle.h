#pragma once

#include "model/RawValueEnum.h"

namespace orvik {

// How the dock plate is filled: a translucent material, the flat tint, or a gradient from
// the tint to the gradient end.
enum class BackgroundStyle {
    glass,
    solid,
    gradient,
};

template <> struct EnumRawValues<BackgroundStyle> {
    static constexpr std::string_view typeName = "BackgroundStyle";
    static constexpr std::array<std::string_view, 3> values = {"glass", "solid", "gradient"};
};

} // namespace orvik
