#pragma once

#include "model/RawValueEnum.h"
#include "model/WidgetKind.h"

#include <QString>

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

// The chip title of a category ("Time & Weather").
QString title(WidgetCategory category);
// The gallery category a kind is filed under; never `all`.
WidgetCategory category(WidgetKind kind);

} // namespace orvik
