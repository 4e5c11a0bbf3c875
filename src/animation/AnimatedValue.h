#pragma once

#include "animation/Animation.h"

#include <QtGlobal>

namespace orvik {

// One displayed number that moves towards its target under an `Animation`. Retargeting
// starts from the value shown at that moment (and a spring that takes over a spring keeps its
// velocity), so an interrupted motion bends smoothly towards the new target instead of jumping.
// Whatever the times it is asked at, late, early or far apart, it shows finite values that end
// at the target. Pure: every query takes the time in milliseconds of the clock that drives the
// view.
class AnimatedValue {
public:
    explicit AnimatedValue(double value = 0.0);

    // Jumps to `value` and stops any motion.
    void setValue(double value);

    // Moves towards `target` under `animation`, starting now from the current presentation
    // value. Setting the target it already has changes nothing (a running motion continues).
    void setTarget(double target, const Animation& animation, qint64 nowMs);

    // The model value: where the motion ends.
    double target() const { return m_target; }

    // The presentation value and its rate of change (per second) at `nowMs`.
    double value(qint64 nowMs) const;
    double velocity(qint64 nowMs) const;

    // True while the value still moves at `nowMs` (always, for a repeating animation).
    bool isAnimating(qint64 nowMs) const;

    // When the motion ends, or -1 when it repeats for ever; the start time when idle.
    qint64 endMs() const { return m_endMs; }

    // Differences below this are not worth a frame; springs are done when within it.
    void setPrecision(double precision) { m_precision = precision; }
    double precision() const { return m_precision; }

private:
    double m_from = 0.0;
    double m_target = 0.0;
    double m_startVelocity = 0.0;
    Animation m_animation;
    qint64 m_startMs = 0;
    qint64 m_endMs = 0;
    double m_precision = 0.01;
};

} // namespace orvik
