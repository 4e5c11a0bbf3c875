#pragma once

#include "model/RawValueEnum.h"

namespace orvik {

// The filters of the widget gallery.
enum class WidgetCategory {
    all,
    timeWeather,
    productivity,
    media,
    system,
};

template <> struct EnumRawValues<WidgetCategory> {
    static constexpr std::string_view typeName = "WidgetCategory";
    static constexpr std::array<std::string_view, 5> values = {"all", "timeWeather", "productivity", "media",
                                                               "system"};
};

} // namespace orvik
