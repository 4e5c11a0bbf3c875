#pragma once

#include "model/CodableColor.h"

#include <QColor>

namespace orvik {

// A stored sRGB colour as a QColor to draw with; components outside 0…1 are clamped.
QColor toQColor(const CodableColor& color);

// The colour a colour row or a random look keeps: its sRGB red, green, blue and alpha. A colour
// that has no sRGB form (an invalid one, or an extended one outside 0…1) is kept as opaque black.
CodableColor codableColor(const QColor& color);

// `color` with its opacity multiplied by `opacity`.
QColor withOpacity(QColor color, double opacity);

} // namespace orvik
