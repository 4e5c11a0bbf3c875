/*
 * Holds one row of appearance values for each built-in preset and writes the chosen row into
 * DockSettings. Rows are found by the enum's numeric value, so the table's order must match the
 * enum's declaration order.
 */
#include "model/DockThemePreset.h"

#include "model/DockSettings.h"

#include <optional>

namespace orvik {

namespace {

// gradientEnd is optional: std::nullopt means the preset leaves the settings' existing gradient
// end alone.
struct PresetLook {
    BackgroundStyle backgroundStyle;
    CodableColor tint;
    std::optional<CodableColor> gradientEnd;
    CodableColor borderColor;
    double borderWidth;
    CodableColor indicatorColor;
    CodableColor widgetTileColor;
};

// One row per preset, in declaration order.
const PresetLook presetLooks[] = {
    // graphite
    {BackgroundStyle::solid,
     {0.11, 0.11, 0.122, 0.94},
     std::nullopt,
     {1, 1, 1, 0.08},
     1,
     {1, 1, 1, 0.85},
     {0.17, 0.17, 0.185, 1}},
    // glass
    {BackgroundStyle::glass,
     {0.08, 0.08, 0.1, 0.35},
     std::nullopt,
     {1, 1, 1, 0.18},
     1,
     {1, 1, 1, 0.85},
     {0, 0, 0, 0.55}},
    // midnight
    {BackgroundStyle::solid,
     {0.05, 0.06, 0.1, 0.92},
     std::nullopt,
     {0.4, 0.45, 0.9, 0.35},
     1,
     {0.55, 0.6, 1, 1},
     {0.12, 0.13, 0.2, 1}},
    // sunset
    {BackgroundStyle::gradient,
     {0.98, 0.45, 0.35, 0.75},
     CodableColor{0.55, 0.2, 0.6, 0.75},
     {1, 1, 1, 0.25},
     1,
     {1, 1, 1, 0.95},
     {0, 0, 0, 0.3}},
    // ocean
    {BackgroundStyle::gradient,
     {0.05, 0.35, 0.55, 0.7},
     CodableColor{0.1, 0.7, 0.7, 0.6},
     {1, 1, 1, 0.2},
     1,
     {1, 1, 1, 0.9},
     {0, 0, 0, 0.35}},
    // paper
    {BackgroundStyle::solid,
     {0.96, 0.94, 0.9, 0.95},
     std::nullopt,
     {0, 0, 0, 0.08},
     1,
     {0, 0, 0, 0.6},
     {0.2, 0.2, 0.22, 1}},
    // neon
    {BackgroundStyle::solid,
     {0, 0, 0, 0.85},
     std::nullopt,
     {1, 0.2, 0.8, 0.9},
     2,
     {0.2, 1, 0.9, 1},
     {0.1, 0.05, 0.12, 1}},
};

// A preset case added without a row, or a row added without a case, fails to compile here instead
// of reading past the table.
static_assert(std::size(presetLooks) == caseCount<DockThemePreset>());

} // namespace

// For example, sunset is the fourth case, so its index is 3: it gives gradient style, a tint and a
// gradient end. Fields such as icon size, spacing and shadow are never touched.
void applyPreset(DockThemePreset preset, DockSettings& settings) {
    const PresetLook& look = presetLooks[static_cast<std::size_t>(preset)];
    settings.backgroundStyle = look.backgroundStyle;
    settings.tint = look.tint;
    // Solid and glass presets keep the earlier gradient end, so switching back to gradient style
    // later shows the end colour set last.
    if (look.gradientEnd)
        settings.gradientEnd = *look.gradientEnd;
    settings.borderColor = look.borderColor;
    settings.borderWidth = look.borderWidth;
    settings.indicatorColor = look.indicatorColor;
    settings.widgetTileColor = look.widgetTileColor;
}

} // namespace orvik
