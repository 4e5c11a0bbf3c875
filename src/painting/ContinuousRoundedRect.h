#pragma once

#include <QPainterPath>
#include <QRectF>

namespace orvik {

// Rounded rectangles with continuous corners: the curvature eases in from the straight edge
// over about 1.53 radii instead of jumping at a circular arc, which is the corner style of
// every rounded shape the dock draws. When the full continuous corner does not fit (a
// radius near half the shorter side), the corner blends towards a circular arc, so a radius
// of half the shorter side gives a capsule.
struct ContinuousRoundedRect {
    // How far a continuous corner reaches along each edge, in radii.
    static constexpr double extentPerRadius = 1.52866483;

    // The outline of `rect` with corner radius `radius` (held to 0 … half the shorter side).
    static QPainterPath path(const QRectF& rect, double radius);

    // A capsule: radius half the shorter side.
    static QPainterPath capsule(const QRectF& rect);

    // The radius actually used for `rect` and how far each corner reaches along the edges.
    static double effectiveRadius(const QRectF& rect, double radius);
    static double cornerExtent(const QRectF& rect, double radius);
};

} // namespace orvik
