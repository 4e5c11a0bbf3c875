#pragma once

#include "model/CodableColor.h"

namespace orvik {

struct DockSettings;

namespace platform {
class RandomSource;
}

// Writes a random look into `settings`: background style, tint, gradient end, border colour and
// width, corner radius, indicator colour and widget tile colour. Exactly eleven draws are made,
// always in the same order, so a scripted source gives a known look. Every other field keeps
// its value.
void randomizeColors(DockSettings& settings, platform::RandomSource& random);

// The sRGB colour of hue, saturation and brightness (each 0..1; hue 1 is hue 0) with the given
// alpha, computed in double so that no channel is quantised.
CodableColor colorFromHSB(double hue, double saturation, double brightness, double alpha);

} // namespace orvik
