#pragma once

#include "animation/Spring.h"
#include "animation/TimingCurve.h"

namespace orvik {

// How a change of a displayed value travels to its new target: at once, along a timing curve
// over a duration, or with a spring. A timed animation may repeat for ever, optionally
// reversing on every other pass (the launch bounce).
class Animation {
public:
    enum class Kind { Immediate, Timed, Sprung };

    // No animation: the value jumps.
    constexpr Animation() = default;

    static constexpr Animation immediate() { return Animation(); }
    static constexpr Animation spring(double response, double dampingFraction)
    {
        Animation a;
        a.m_kind = Kind::Sprung;
        a.m_spring = Spring{response, dampingFraction};
        return a;
    }
    static constexpr Animation timed(TimingCurve curve, double durationSeconds)
    {
        Animation a;
        a.m_kind = Kind::Timed;
        a.m_curve = curve;
        a.m_duration = durationSeconds;
        return a;
    }
    static constexpr Animation linear(double seconds) { return timed(TimingCurve::linear(), seconds); }
    static constexpr Animation easeInOut(double seconds)
    {
        return timed(TimingCurve::easeInEaseOut(), seconds);
    }
    static constexpr Animation easeIn(double seconds) { return timed(TimingCurve::easeIn(), seconds); }
    static constexpr Animation easeOut(double seconds) { return timed(TimingCurve::easeOut(), seconds); }

    // This timed animation, repeated without end; with `autoreverses` every second pass runs
    // backwards, so the value swings between its start and its target.
    constexpr Animation repeatForever(bool autoreverses) const
    {
        Animation a = *this;
        a.m_repeats = m_kind == Kind::Timed;
        a.m_autoreverses = autoreverses;
        return a;
    }

    Kind kind() const { return m_kind; }
    const Spring& springParameters() const { return m_spring; }
    const TimingCurve& curve() const { return m_curve; }
    double duration() const { return m_duration; }
    bool repeats() const { return m_repeats; }
    bool autoreverses() const { return m_autoreverses; }

    // True when a change under this animation shows no motion.
    bool isImmediate() const;

    friend constexpr bool operator==(const Animation&, const Animation&) = default;

private:
    Kind m_kind = Kind::Immediate;
    Spring m_spring{};
    TimingCurve m_curve = TimingCurve::linear();
    double m_duration = 0.0;
    bool m_repeats = false;
    bool m_autoreverses = false;
};

} // namespace orvik
