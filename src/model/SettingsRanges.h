#pragma once

#include "model/WidgetKind.h"

#include <QString>
#include <QStringList>

#include <algorithm>

namespace orvik {

struct DockItem;
struct DockSettings;
struct DockTheme;

// The range of a stored number: the range its control in the settings window offers.
struct SettingRange {
    double minimum;
    double maximum;

    // `value` moved into the range: an infinity to the nearer end, NaN to `fallback`.
    constexpr double clamp(double value, double fallback) const
    {
        return value != value ? fallback : std::clamp(value, minimum, maximum);
    }
    constexpr bool contains(double value) const { return value >= minimum && value <= maximum; }
};

// The one table of the ranges of every stored number: the settings window's controls offer them,
// and what is read from outside (the stored settings, items, themes and profiles at every start,
// and theme files) is clamped to them, so that no stored value can make the dock vanish, fill
// the screen or take minutes to lay out.
namespace SettingsRanges {
inline constexpr SettingRange iconSize{28, 96};
inline constexpr SettingRange spacing{0, 24};
inline constexpr SettingRange padding{2, 24};
inline constexpr SettingRange bottomOffset{0, 40};
inline constexpr SettingRange cornerRadius{0, 40};
inline constexpr SettingRange borderWidth{0, 4};
inline constexpr SettingRange magnificationScale{1.1, 2.5};
inline constexpr SettingRange iconCornerFraction{0, 0.5};
// Every colour component, alpha included.
inline constexpr SettingRange colorComponent{0, 1};
// Seconds.
inline constexpr SettingRange autoHideDelay{0, 1};
inline constexpr SettingRange screenSwitchDelay{0, 1.5};
// Minutes.
inline constexpr SettingRange pomodoroMinutes{5, 90};
inline constexpr SettingRange breakMinutes{1, 30};
// Heights of the resizable widget kinds, in icon sizes (their widths: widgetWidth()).
inline constexpr SettingRange widgetHeight{0.8, 2.2};
// An item's own width and height scales.
inline constexpr SettingRange itemScale{0.5, 2.5};
// A spacer's width, in points.
inline constexpr SettingRange spacerWidth{4, 160};

// The width of a widget kind's tile in icon sizes; 1 to 1 for the kinds that cannot be resized.
SettingRange widgetWidth(WidgetKind kind);

// Each function moves every number of the record into its range and notes each change in
// `clamped` as "<field> <stored> → <now>" ("iconSize 2000 → 96"); a value that is not a number
// takes its default. Widget sizes that are not a number are forgotten (the kind's default size
// applies); sizes kept for kinds that cannot be resized are never used and stay as they are.
void clamp(DockSettings& settings, QStringList& clamped);
// The theme's numbers clamped as the same fields of the settings are.
void clamp(DockTheme& theme, QStringList& clamped);
// The item's scales and a spacer's width.
void clamp(DockItem& item, QStringList& clamped);
} // namespace SettingsRanges

} // namespace orvik
