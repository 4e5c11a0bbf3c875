/*
 * Computes a displayed number's position and speed at any clock time from a stored start state
 * (start value, start velocity, start time, animation) instead of stepping frame by frame.
 * setTarget reads the value and, for a running spring, the velocity shown now, then records the
 * new start and an end time. value and velocity evaluate either the spring in closed form or the
 * timing curve at the elapsed phase. isAnimating compares the time with m_endMs, where -1 marks a
 * repeating motion that never ends.
 */
#include "animation/AnimatedValue.h"

#include <algorithm>
#include <cmath>

namespace orvik {

AnimatedValue::AnimatedValue(double value)
    : m_from(value)
    , m_target(value)
{}

void AnimatedValue::setValue(double value)
{
    m_from = value;
    m_target = value;
    m_startVelocity = 0.0;
    m_animation = Animation::immediate();
    m_startMs = 0;
    m_endMs = 0;
}

void AnimatedValue::setTarget(double target, const Animation& animation, qint64 nowMs)
{
    // A non-finite target is dropped so every later value stays finite; the same target leaves a
    // running motion untouched.
    if (target == m_target || !std::isfinite(target)) {
        return;
    }
    // Read before any field is overwritten, since value() and velocity() depend on the old start
    // state and animation.
    const double current = value(nowMs);
    // A spring keeps the speed of a spring it takes over. A timed motion hands over only where it
    // is: its speed comes from its duration, and a pointer step of 1/30 s across a tile's whole
    // magnification runs at 45 scales a second, which would throw the tile far past both ends of
    // its way.
    const bool sprung = m_animation.kind() == Animation::Kind::Sprung && isAnimating(nowMs);
    const double currentVelocity = sprung ? velocity(nowMs) : 0.0;
    m_from = current;
    m_target = target;
    m_animation = animation;
    m_startMs = nowMs;
    if (animation.isImmediate()) {
        // Starting from the target makes value() return the target at once.
        m_from = target;
        m_startVelocity = 0.0;
        m_animation = Animation::immediate();
        m_endMs = nowMs;
        return;
    }
    switch (animation.kind()) {
    case Animation::Kind::Sprung: {
        // A non-finite velocity would poison every spring evaluation, so it restarts from rest.
        m_startVelocity = std::isfinite(currentVelocity) ? currentVelocity : 0.0;
        const double seconds =
            animation.springParameters().settlingTime(m_from - m_target, m_startVelocity, m_precision);
        // Rounding up keeps the end at or after the settle: 0.4123 s ends 413 ms after the start.
        m_endMs = nowMs + static_cast<qint64>(std::ceil(seconds * 1000.0));
        break;
    }
    case Animation::Kind::Timed:
        // A timing curve always starts from rest at the value shown.
        m_startVelocity = 0.0;
        m_endMs =
            animation.repeats() ? -1 : nowMs + static_cast<qint64>(std::ceil(animation.duration() * 1000.0));
        break;
    case Animation::Kind::Immediate:
        break;
    }
}

double AnimatedValue::value(qint64 nowMs) const
{
    if (!isAnimating(nowMs)) {
        return m_target;
    }
    const double seconds = (nowMs - m_startMs) / 1000.0;
    if (seconds <= 0.0) {
        return m_from;
    }
    if (m_animation.kind() == Animation::Kind::Sprung) {
        const auto state =
            m_animation.springParameters().evaluate(m_from - m_target, m_startVelocity, seconds);
        return m_target + state.displacement;
    }
    const double duration = m_animation.duration();
    // Duration 0.5 s at 1.3 s elapsed gives phase 2.6, then pass 2 and phase 0.6; an odd pass with
    // autoreverses runs 1 - phase.
    double phase = seconds / duration;
    if (m_animation.repeats()) {
        const double pass = std::floor(phase);
        phase -= pass;
        if (m_animation.autoreverses() && static_cast<qint64>(pass) % 2 == 1) {
            phase = 1.0 - phase;
        }
    }
    return m_from + (m_target - m_from) * m_animation.curve().value(phase);
}

double AnimatedValue::velocity(qint64 nowMs) const
{
    if (!isAnimating(nowMs)) {
        return 0.0;
    }
    const double seconds = std::max((nowMs - m_startMs) / 1000.0, 0.0);
    if (m_animation.kind() == Animation::Kind::Sprung) {
        return m_animation.springParameters().evaluate(m_from - m_target, m_startVelocity, seconds).velocity;
    }
    const double duration = m_animation.duration();
    double phase = seconds / duration;
    double direction = 1.0;
    if (m_animation.repeats()) {
        const double pass = std::floor(phase);
        phase -= pass;
        if (m_animation.autoreverses() && static_cast<qint64>(pass) % 2 == 1) {
            phase = 1.0 - phase;
            direction = -1.0;
        }
    }
    // The curve's slope is progress per phase, so dividing by the duration gives units per second:
    // 10 units over 0.5 s on a linear curve gives 20.
    return direction * (m_target - m_from) * m_animation.curve().slope(phase) / duration;
}

bool AnimatedValue::isAnimating(qint64 nowMs) const
{
    // Timed animations without a finite positive duration count as immediate, so value() and
    // velocity() never divide by a zero duration.
    if (m_animation.isImmediate()) {
        return false;
    }
    return m_endMs < 0 || nowMs < m_endMs;
}

} // namespace orvik
