#pragma once

#include "model/RawValueEnum.h"

namespace orvik {

struct DockSettings;

// The seven built-in looks.
enum class DockThemePreset {
    graphite,
    glass,
    midnight,
    sunset,
    ocean,
    paper,
    neon,
};

template <> struct EnumRawValues<DockThemePreset> {
    static constexpr std::array<std::string_view, 7> values = {"graphite", "glass", "midnight", "sunset",
                                                               "ocean",    "paper", "neon"};
};

// Writes the preset's background style, tint, border colour and width, indicator colour and
// widget tile colour (and the gradient's end for the two gradient presets) into `settings`;
// every other field keeps its value. Graphite's values are the defaults of those fields.
void applyPreset(DockThemePreset preset, DockSettings& settings);

} // namespace orvik
