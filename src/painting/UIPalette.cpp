#include "painting/UIPalette.h"

namespace orvik {

QColor UIPalette::rgb(double red, double green, double blue)
{
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                            1.0f);
}

const QColor& UIPalette::windowBackground()
{
    static const QColor color = rgb(0.071, 0.071, 0.078);
    return color;
}

const QColor& UIPalette::sidebarBackground()
{
    static const QColor color = rgb(0.055, 0.055, 0.063);
    return color;
}

const QColor& UIPalette::cardBackground()
{
    static const QColor color = rgb(0.11, 0.11, 0.122);
    return color;
}

const QColor& UIPalette::cardStroke()
{
    static const QColor color = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.07f);
    return color;
}

const QColor& UIPalette::accent()
{
    static const QColor color = QColor::fromRgbF(0.25f, 0.78f, 0.37f, 1.0f);
    return color;
}

} // namespace orvik
