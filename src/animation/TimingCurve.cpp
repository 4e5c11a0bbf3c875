#include "animation/TimingCurve.h"

#include <QPointF>

#include <algorithm>
#include <cmath>

namespace orvik {
namespace {

// One coordinate of the cubic Bézier from 0 through control values c1, c2 to 1.
double bezier(double c1, double c2, double t)
{
    const double u = 1.0 - t;
    return 3.0 * u * u * t * c1 + 3.0 * u * t * t * c2 + t * t * t;
}

double bezierDerivative(double c1, double c2, double t)
{
    const double u = 1.0 - t;
    return 3.0 * u * u * c1 + 6.0 * u * t * (c2 - c1) + 3.0 * t * t * (1.0 - c2);
}

double bezierSecondDerivative(double c1, double c2, double t)
{
    return 6.0 * ((1.0 - t) * (c2 - 2.0 * c1) + t * (1.0 - 2.0 * c2 + c1));
}

double bezierThirdDerivative(double c1, double c2)
{
    return 6.0 * (3.0 * c1 - 3.0 * c2 + 1.0);
}

} // namespace

double TimingCurve::parameterFor(double x) const
{
    // Newton's method converges in a few steps on these curves; bisection backs it up where
    // the slope is flat (e.g. an ease-in's start).
    double t = x;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(m_x1, m_x2, t) - x;
        if (std::abs(error) < 1e-9) {
            return t;
        }
        const double d = bezierDerivative(m_x1, m_x2, t);
        if (std::abs(d) < 1e-6) {
            break;
        }
        t -= error / d;
        if (t < 0.0 || t > 1.0) {
            break;
        }
    }
    double lo = 0.0;
    double hi = 1.0;
    t = x;
    for (int i = 0; i < 60; ++i) {
        const double v = bezier(m_x1, m_x2, t);
        if (std::abs(v - x) < 1e-9) {
            break;
        }
        (v < x ? lo : hi) = t;
        t = 0.5 * (lo + hi);
    }
    return t;
}

double TimingCurve::value(double x) const
{
    if (!(x > 0.0)) {
        return 0.0;
    }
    if (x >= 1.0) {
        return 1.0;
    }
    return bezier(m_y1, m_y2, parameterFor(x));
}

double TimingCurve::slope(double x) const
{
    x = std::clamp(x, 0.0, 1.0);
    const double t = parameterFor(x);
    // Where the curve's x stands still (both ends of the linear curve, the start of an ease-out)
    // the slope is the limit of dy/dx, taken through the first derivatives that do not vanish.
    // It is finite wherever y stands still too: velocity() answers a timed motion's speed through
    // it, and that speed must never be a stand-in for "very steep".
    constexpr double still = 1e-9;
    const double dx = bezierDerivative(m_x1, m_x2, t);
    const double dy = bezierDerivative(m_y1, m_y2, t);
    if (std::abs(dx) >= still) {
        return dy / dx;
    }
    if (std::abs(dy) < still) {
        const double ddx = bezierSecondDerivative(m_x1, m_x2, t);
        const double ddy = bezierSecondDerivative(m_y1, m_y2, t);
        if (std::abs(ddx) >= still) {
            return ddy / ddx;
        }
        const double dddx = bezierThirdDerivative(m_x1, m_x2);
        if (std::abs(dddx) >= still) {
            return bezierThirdDerivative(m_y1, m_y2) / dddx;
        }
    }
    // A vertical tangent: the mean slope over the next hundredth of the way (the last one at the
    // end), which is as steep as the motion can be seen to be.
    constexpr double stretch = 0.01;
    const double from = std::min(x, 1.0 - stretch);
    return (value(from + stretch) - value(from)) / stretch;
}

QEasingCurve TimingCurve::toEasingCurve() const
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(m_x1, m_y1), QPointF(m_x2, m_y2), QPointF(1.0, 1.0));
    return curve;
}

} // namespace orvik
