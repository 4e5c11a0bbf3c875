#pragma once

#include <QEasingCurve>

namespace orvik {

// A cubic Bézier timing curve from (0, 0) to (1, 1) with the control points (x1, y1) and
// (x2, y2), the form in which the dock's panel and tile animations name their pacing. Qt's
// built-in quadratic and cubic easing families are different curves, so these are evaluated
// here.
class TimingCurve {
public:
    constexpr TimingCurve(double x1, double y1, double x2, double y2)
        : m_x1(x1)
        , m_y1(y1)
        , m_x2(x2)
        , m_y2(y2)
    {}

    static constexpr TimingCurve linear() { return {0.0, 0.0, 1.0, 1.0}; }
    static constexpr TimingCurve easeInEaseOut() { return {0.42, 0.0, 0.58, 1.0}; }
    static constexpr TimingCurve easeIn() { return {0.42, 0.0, 1.0, 1.0}; }
    static constexpr TimingCurve easeOut() { return {0.0, 0.0, 0.58, 1.0}; }
    // Fast start, long soft landing: the panel's arrival on a new display and the settle of a
    // dragged icon onto its slot.
    static constexpr TimingCurve snappy() { return {0.2, 0.9, 0.3, 1.0}; }

    // Progress at the fraction `x` of the duration (clamped to 0…1).
    double value(double x) const;
    // d progress / d x at the fraction `x` (clamped to 0…1), always finite: at a vertical
    // tangent, the mean slope over the next hundredth of the way.
    double slope(double x) const;

    // The same curve for QPropertyAnimation / QVariantAnimation.
    QEasingCurve toEasingCurve() const;

    double x1() const { return m_x1; }
    double y1() const { return m_y1; }
    double x2() const { return m_x2; }
    double y2() const { return m_y2; }

    friend constexpr bool operator==(const TimingCurve&, const TimingCurve&) = default;

private:
    // The Bézier parameter whose x equals `x`.
    double parameterFor(double x) const;

    double m_x1;
    double m_y1;
    double m_x2;
    double m_y2;
};

} // namespace orvik
