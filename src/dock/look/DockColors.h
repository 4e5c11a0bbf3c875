#pragma once

#include "model/CodableColor.h"

#include <QColor>

namespace orvik {

// A stored sRGB colour as a QColor to draw with; components outside 0…1 are clamped.
QColor toQColor(const CodableColor& color);

// `color` with its opacity multiplied by `opacity`.
QColor withOpacity(QColor color, double opacity);

} // namespace orvik
