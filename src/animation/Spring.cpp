#include "animation/Spring.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace orvik {

bool Spring::isInstant() const
{
    return !(std::isfinite(response) && response > 0.0 && std::isfinite(dampingFraction));
}

double Spring::angularFrequency() const
{
    return 2.0 * std::numbers::pi / response;
}

Spring::State Spring::evaluate(double x0, double v0, double t) const
{
    // A start that is not a number has no motion to show: the spring is where it heads.
    if (isInstant() || t == std::numeric_limits<double>::infinity() || !std::isfinite(x0) ||
        !std::isfinite(v0)) {
        return {0.0, 0.0};
    }
    if (t <= 0.0) {
        return {x0, v0};
    }
    const double w0 = angularFrequency();
    // A negative damping fraction would make the spring gain energy; treat it as undamped.
    const double zeta = std::max(dampingFraction, 0.0);
    constexpr double criticalBand = 1e-6;

    if (zeta < 1.0 - criticalBand) {
        const double wd = w0 * std::sqrt(1.0 - zeta * zeta);
        const double decay = zeta * w0;
        const double a = x0;
        const double b = (v0 + decay * x0) / wd;
        const double e = std::exp(-decay * t);
        const double c = std::cos(wd * t);
        const double s = std::sin(wd * t);
        const double x = e * (a * c + b * s);
        const double v = e * ((b * wd - decay * a) * c - (a * wd + decay * b) * s);
        return {x, v};
    }
    if (zeta <= 1.0 + criticalBand) {
        const double b = v0 + w0 * x0;
        const double e = std::exp(-w0 * t);
        const double x = e * (x0 + b * t);
        const double v = e * (b - w0 * (x0 + b * t));
        return {x, v};
    }
    const double root = std::sqrt(zeta * zeta - 1.0);
    const double r1 = -w0 * (zeta - root); // the slow root
    const double r2 = -w0 * (zeta + root); // the fast root
    const double c2 = (v0 - r1 * x0) / (r2 - r1);
    const double c1 = x0 - c2;
    const double e1 = std::exp(r1 * t);
    const double e2 = std::exp(r2 * t);
    return {c1 * e1 + c2 * e2, c1 * r1 * e1 + c2 * r2 * e2};
}

double Spring::settlingTime(double x0, double v0, double precision) const
{
    if (isInstant() || !std::isfinite(x0) || !std::isfinite(v0)) {
        return 0.0;
    }
    precision = std::max(precision, 1e-9);
    // Velocity below this (units per second) no longer moves the value visibly in a frame.
    const double velocityPrecision = precision * 60.0;
    const double w0 = angularFrequency();
    const double zeta = std::max(dampingFraction, 0.0);
    constexpr double never = 600.0;
    if (std::abs(x0) <= precision && std::abs(v0) <= velocityPrecision) {
        return 0.0;
    }
    if (zeta <= 0.0) {
        return never;
    }

    // Upper bounds of |displacement| and |velocity| that shrink monotonically after `from`;
    // the settling time is where both fall under their precision. The bounds are the
    // oscillation's envelope, so an underdamped spring is not declared settled while it merely
    // passes through the target.
    std::function<double(double)> xBound;
    std::function<double(double)> vBound;
    double from = 0.0;
    constexpr double criticalBand = 1e-6;
    if (zeta < 1.0 - criticalBand) {
        const double wd = w0 * std::sqrt(1.0 - zeta * zeta);
        const double d = zeta * w0;
        const double a = x0;
        const double b = (v0 + d * x0) / wd;
        const double xAmp = std::hypot(a, b);
        const double vAmp = std::hypot(b * wd - d * a, a * wd + d * b);
        const double tx = xAmp > precision ? std::log(xAmp / precision) / d : 0.0;
        const double tv = vAmp > velocityPrecision ? std::log(vAmp / velocityPrecision) / d : 0.0;
        return std::min(std::max(tx, tv), never);
    }
    if (zeta <= 1.0 + criticalBand) {
        const double b = v0 + w0 * x0;
        const double ax = std::abs(x0);
        const double bx = std::abs(b);
        const double av = std::abs(b - w0 * x0);
        const double bv = std::abs(w0 * b);
        xBound = [=](double t) { return std::exp(-w0 * t) * (ax + bx * t); };
        vBound = [=](double t) { return std::exp(-w0 * t) * (av + bv * t); };
        // e^{-wt}(α + βt) peaks at t = 1/w − α/β and falls after it.
        const auto peak = [&](double alpha, double beta) {
            return beta > 0.0 ? std::max(0.0, 1.0 / w0 - alpha / beta) : 0.0;
        };
        from = std::max(peak(ax, bx), peak(av, bv));
    } else {
        const double root = std::sqrt(zeta * zeta - 1.0);
        const double r1 = -w0 * (zeta - root);
        const double r2 = -w0 * (zeta + root);
        const double c2 = (v0 - r1 * x0) / (r2 - r1);
        const double c1 = x0 - c2;
        xBound = [=](double t) { return std::abs(c1) * std::exp(r1 * t) + std::abs(c2) * std::exp(r2 * t); };
        vBound = [=](double t) {
            return std::abs(c1 * r1) * std::exp(r1 * t) + std::abs(c2 * r2) * std::exp(r2 * t);
        };
    }
    const auto settled = [&](double t) { return xBound(t) <= precision && vBound(t) <= velocityPrecision; };
    if (settled(from)) {
        return from;
    }
    double lo = from;
    double hi = std::max(from, response);
    while (!settled(hi)) {
        lo = hi;
        hi *= 2.0;
        if (hi > never) {
            return never;
        }
    }
    for (int i = 0; i < 40; ++i) {
        const double mid = 0.5 * (lo + hi);
        (settled(mid) ? hi : lo) = mid;
    }
    return hi;
}

} // namespace orvik
