#include "painting/DockColors.h"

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

CodableColor codableColor(const QColor& color)
{
    const CodableColor black{0, 0, 0, 1};
    if (!color.isValid())
        return black;
    // Extended colours keep components outside 0…1, which converting to plain sRGB would clip.
    const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    const float components[] = {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
    for (const float component : components) {
        if (!std::isfinite(component) || component < 0.0f || component > 1.0f)
            return black;
    }
    return CodableColor{components[0], components[1], components[2], components[3]};
}

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(unit(color.alphaF() * opacity));
    return color;
}

} // namespace orvik
