#include "dock/look/DockColors.h"

#include <algorithm>
#include <cmath>

namespace orvik {
namespace {

float unit(double component)
{
    if (!std::isfinite(component)) {
        return 0.0f;
    }
    return static_cast<float>(std::clamp(component, 0.0, 1.0));
}

} // namespace

QColor toQColor(const CodableColor& color)
{
    return QColor::fromRgbF(unit(color.r), unit(color.g), unit(color.b), unit(color.a));
}

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(unit(color.alphaF() * opacity));
    return color;
}

} // namespace orvik
