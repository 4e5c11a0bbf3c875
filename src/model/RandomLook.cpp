/*
 * Generates a random dock look. colorFromHSB turns hue, saturation and brightness into RGB with
 * the six-sector HSV formula. randomizeColors draws from a RandomSource in a fixed order, picks
 * the style, border width and corner radius from small tables, and derives the gradient's end hue
 * from the first hue plus an offset.
 */
#include "model/RandomLook.h"

#include "model/DockSettings.h"
#include "platform/RandomSource.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvik {

// Only the fractional part of the hue counts, through floor: 1.25 acts as 0.25 and -0.25 as 0.75.
// For example, hue 0.5 with saturation 1 and brightness 1 gives sector 3 with fraction 0, so p=0,
// q=1, v=1, which yields {0, 1, 1}.
CodableColor colorFromHSB(double hue, double saturation, double brightness, double alpha) {
    const double sector = (hue - std::floor(hue)) * 6.0;
    const double whole = std::floor(sector);
    const double fraction = sector - whole;
    const double p = brightness * (1.0 - saturation);
    const double q = brightness * (1.0 - saturation * fraction);
    const double t = brightness * (1.0 - saturation * (1.0 - fraction));
    const double v = brightness;
    // If rounding makes a sector of exactly 6 (a tiny negative hue), the modulo folds it back to
    // sector 0.
    switch (static_cast<int>(whole) % 6) {
    case 0:
        return {v, t, p, alpha};
    case 1:
        return {q, v, p, alpha};
    case 2:
        return {p, v, t, alpha};
    case 3:
        return {p, q, v, alpha};
    case 4:
        return {t, p, v, alpha};
    default:
        return {v, p, q, alpha};
    }
}

namespace {

// Whatever index the source returns is clamped into the table, so an out-of-range pick yields the
// first or last entry.
template <typename T, std::size_t N>
T pickFrom(platform::RandomSource& random, const std::array<T, N>& choices) {
    const int index = std::clamp(random.pick(int(N)), 0, int(N) - 1);
    return choices[static_cast<std::size_t>(index)];
}

} // namespace

// Gradient fills two of the four style slots and width 1.0 two of the four border slots.
void randomizeColors(DockSettings& settings, platform::RandomSource& random) {
    static constexpr std::array styles{BackgroundStyle::gradient, BackgroundStyle::gradient,
                                       BackgroundStyle::solid, BackgroundStyle::glass};
    static constexpr std::array borderWidths{0.0, 1.0, 1.0, 1.5};
    static constexpr std::array cornerRadii{14.0, 18.0, 22.0, 26.0, 30.0};
    constexpr double colorOpacity = 0.78;

    // The order of the draws is part of the contract: do not reorder them.
    const double hue = random.uniform(0, 1);
    const double hueOffset = random.uniform(0.08, 0.30);
    settings.backgroundStyle = pickFrom(random, styles);
    const double saturation1 = random.uniform(0.5, 0.9);
    const double brightness1 = random.uniform(0.45, 0.9);
    settings.tint = colorFromHSB(hue, saturation1, brightness1, colorOpacity);
    const double saturation2 = random.uniform(0.5, 0.9);
    const double brightness2 = random.uniform(0.35, 0.85);
    // Example: hue 0.9 plus offset 0.2 gives 1.1, which wraps to about 0.1.
    double endHue = hue + hueOffset;
    if (endHue >= 1)
        endHue -= 1;
    settings.gradientEnd = colorFromHSB(endHue, saturation2, brightness2, colorOpacity);
    // The border and indicator are always white and the tile always black; only their alpha values
    // vary where drawn.
    const double borderAlpha = random.uniform(0.12, 0.35);
    settings.borderColor = {1, 1, 1, borderAlpha};
    settings.borderWidth = pickFrom(random, borderWidths);
    settings.cornerRadius = pickFrom(random, cornerRadii);
    settings.indicatorColor = {1, 1, 1, 0.92};
    const double tileAlpha = random.uniform(0.25, 0.5);
    settings.widgetTileColor = {0, 0, 0, tileAlpha};
}

} // namespace orvik
