#pragma once

#include <algorithm>

namespace orvik {

// The ranges the settings window's sliders offer for the numeric appearance settings. Values
// arriving from outside (theme files) are clamped to them.
struct SettingRange {
    double minimum;
    double maximum;

    constexpr double clamp(double value) const { return std::clamp(value, minimum, maximum); }
};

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
} // namespace SettingsRanges

} // namespace orvik
