#pragma once

#include "model/RawValueEnum.h"

namespace orvik {

// The order of a folder stack's contents.
enum class StackSort {
    dateAdded,
    name,
    kind,
};

template <> struct EnumRawValues<StackSort> {
    static constexpr std::string_view typeName = "StackSort";
    static constexpr std::array<std::string_view, 3> values = {"dateAdded", "name", "kind"};
};

} // namespace orvik
