#include "animation/Glide.h"

#include "animation/AnimationDriver.h"

#include <cmath>

namespace orvik {

namespace {

// Without a visible step, a spring is done within a thousandth of a unit: finer than a tile
// shows the shares and crossfades it glides.
constexpr double defaultPrecision = 0.001;

} // namespace

Glide::Glide(AnimationDriver& driver, double value, QObject* parent)
    : QObject(parent)
    , m_driver(driver)
    , m_value(value)
    , m_announced(value)
{
    m_value.setPrecision(defaultPrecision);
}

Glide::~Glide()
{
    m_driver.stop(this);
}

void Glide::setTarget(double target, const Animation& animation)
{
    if (!std::isfinite(target) || target == m_value.target())
        return;
    const qint64 now = m_driver.nowMs();
    if (!m_value.isAnimating(now) && std::abs(target - m_value.value(now)) < m_visibleStep) {
        setValue(target);
        return;
    }
    m_value.setTarget(target, animation, now);
    m_announced = m_value.value(now);
    if (!m_value.isAnimating(now)) {
        m_driver.stop(this);
        return;
    }
    m_driver.run(this, [this](qint64 nowMs) { return step(nowMs); });
}

void Glide::setValue(double value)
{
    if (!std::isfinite(value))
        return;
    m_driver.stop(this);
    m_value.setValue(value);
    m_announced = value;
}

double Glide::value() const
{
    return m_value.value(m_driver.nowMs());
}

bool Glide::isMoving() const
{
    return m_value.isAnimating(m_driver.nowMs());
}

void Glide::setVisibleStep(double step)
{
    m_visibleStep = std::isfinite(step) && step > 0 ? step : 0.0;
    // A spring that is within a step of its target has arrived, as far as anyone can see.
    m_value.setPrecision(m_visibleStep > 0 ? m_visibleStep : defaultPrecision);
}

bool Glide::step(qint64 nowMs)
{
    const bool moving = m_value.isAnimating(nowMs);
    const double shown = m_value.value(nowMs);
    if (!moving || std::abs(shown - m_announced) >= m_visibleStep) {
        m_announced = shown;
        emit moved();
    }
    return moving;
}

} // namespace orvik
