#pragma once

#include "model/RawValueEnum.h"

namespace orvik {

// The shape of the running-app indicator; `none` draws nothing.
enum class IndicatorStyle {
    dot,
    line,
    glow,
    none,
};

template <> struct EnumRawValues<IndicatorStyle> {
    static constexpr std::string_view typeName = "IndicatorStyle";
    static constexpr std::array<std::string_view, 4> values = {"dot", "line", "glow", "none"};
};

} // namespace orvik
