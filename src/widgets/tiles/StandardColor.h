#pragma once

#include <QColor>

namespace orvik {

// The named colours of the widgets, in their variants for dark surfaces (every widget tile is
// drawn on the dark widget fill).
enum class StandardColor { red, orange, yellow, green, teal, cyan, blue, purple, pink };

QColor standardColor(StandardColor color);

} // namespace orvik
