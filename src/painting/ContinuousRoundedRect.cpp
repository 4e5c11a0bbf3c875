#include "painting/ContinuousRoundedRect.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvik {
namespace {

// One corner, walked from the edge it is entered by to the edge it leaves by, in radii: the
// first coordinate is the distance from the corner along the entry edge, the second the
// distance from the entry edge. Segments: line to P0, cubic (C1, C2, P1), line to P2,
// cubic (C3, C4, P3), line to P4, cubic (C5, C6, P5).
struct CornerPoint {
    double along;
    double across;
};
using Corner = std::array<CornerPoint, 13>;

constexpr Corner continuousCorner = {{
    {1.52866483, 0.0},
    {1.08849323, 0.0},
    {0.86840689, 0.0},
    {0.66993427, 0.06549600},
    {0.63149399, 0.07491100},
    {0.37282392, 0.16905899},
    {0.16905899, 0.37282392},
    {0.07491100, 0.63149399},
    {0.06549600, 0.66993427},
    {0.0, 0.86840689},
    {0.0, 1.08849323},
    {0.0, 1.52866483},
    {0.0, 1.52866483},
}};

// A quarter circle in the same structure (the extra segments collapse to points).
constexpr double kappa = 0.5522847498;
constexpr Corner circularCorner = {{
    {1.0, 0.0},
    {1.0, 0.0},
    {1.0, 0.0},
    {1.0, 0.0},
    {1.0, 0.0},
    {1.0 - kappa, 0.0},
    {0.0, 1.0 - kappa},
    {0.0, 1.0},
    {0.0, 1.0},
    {0.0, 1.0},
    {0.0, 1.0},
    {0.0, 1.0},
    {0.0, 1.0},
}};

// Appends one corner to `path`. `corner` is the rectangle's corner point, `in` the unit
// vector pointing from the corner back along the entry edge, `out` the unit vector from the
// corner along the exit edge.
void addCorner(QPainterPath& path, const Corner& shape, QPointF corner, QPointF in, QPointF out,
               double radius, bool first)
{
    const auto p = [&](int i) {
        return corner + in * (shape[i].along * radius) + out * (shape[i].across * radius);
    };
    if (first) {
        path.moveTo(p(0));
    } else {
        path.lineTo(p(0));
    }
    path.cubicTo(p(1), p(2), p(3));
    path.lineTo(p(4));
    path.cubicTo(p(5), p(6), p(7));
    path.lineTo(p(8));
    path.cubicTo(p(9), p(10), p(11));
}

} // namespace

double ContinuousRoundedRect::effectiveRadius(const QRectF& rect, double radius)
{
    const double half = std::min(std::abs(rect.width()), std::abs(rect.height())) / 2.0;
    if (!std::isfinite(radius)) {
        return 0.0;
    }
    return std::clamp(radius, 0.0, half);
}

double ContinuousRoundedRect::cornerExtent(const QRectF& rect, double radius)
{
    const double r = effectiveRadius(rect, radius);
    const double half = std::min(std::abs(rect.width()), std::abs(rect.height())) / 2.0;
    return std::min(r * extentPerRadius, half);
}

QPainterPath ContinuousRoundedRect::path(const QRectF& input, double radius)
{
    const QRectF rect = input.normalized();
    QPainterPath path;
    const double r = effectiveRadius(rect, radius);
    if (r <= 0.0 || rect.isEmpty()) {
        path.addRect(rect);
        return path;
    }
    // Blend from circular (0) to fully continuous (1) so that the corner's reach never
    // passes the middle of the shorter side.
    const double reach = cornerExtent(rect, r) / r; // 1 … 1.52866483
    const double blend = std::clamp((reach - 1.0) / (extentPerRadius - 1.0), 0.0, 1.0);
    Corner shape;
    for (size_t i = 0; i < shape.size(); ++i) {
        shape[i].along =
            circularCorner[i].along + (continuousCorner[i].along - circularCorner[i].along) * blend;
        shape[i].across =
            circularCorner[i].across + (continuousCorner[i].across - circularCorner[i].across) * blend;
    }
    const QPointF right(1, 0);
    const QPointF down(0, 1);
    // Clockwise on screen from the top-left corner's end on the top edge.
    addCorner(path, shape, rect.topRight(), -right, down, r, true);
    addCorner(path, shape, rect.bottomRight(), -down, -right, r, false);
    addCorner(path, shape, rect.bottomLeft(), right, -down, r, false);
    addCorner(path, shape, rect.topLeft(), down, right, r, false);
    path.closeSubpath();
    return path;
}

QPainterPath ContinuousRoundedRect::capsule(const QRectF& rect)
{
    return path(rect, std::min(std::abs(rect.width()), std::abs(rect.height())) / 2.0);
}

} // namespace orvik
