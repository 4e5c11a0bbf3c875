#include "widgets/tiles/TileClock.h"

#include <algorithm>

namespace orvik {

namespace {

qint64 nextBoundary(qint64 nowMs, qint64 unitMs)
{
    return (nowMs / unitMs + 1) * unitMs;
}

// Long waits are cut short so the final stretch is timed precisely (system timers of a second
// or more may drift by a twentieth of their length).
constexpr qint64 preciseWindowMs = 900;

} // namespace

TileClock::TileClock(platform::Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
{}

TileClock::~TileClock() = default;

TileClock& TileClock::shared()
{
    static auto* clock = new TileClock(platform::Clock::system());
    return *clock;
}

QTime TileClock::localTime()
{
    constexpr qint64 minuteMs = 60'000;
    constexpr qint64 dayMs = 24 * 60 * minuteMs;
    const auto minuteOf = [](qint64 ms) { return ms >= 0 ? ms / minuteMs : (ms - minuteMs + 1) / minuteMs; };
    qint64 epoch = m_clock.epochMs();
    if (minuteOf(epoch) != m_offsetMinute) {
        const QDateTime now = m_clock.now();
        epoch = now.toMSecsSinceEpoch();
        m_offsetSeconds = now.offsetFromUtc();
        m_offsetMinute = minuteOf(epoch);
    }
    const qint64 local = epoch + qint64(m_offsetSeconds) * 1000;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(((local % dayMs) + dayMs) % dayMs));
}

void TileClock::requestTick(Unit unit)
{
    const qint64 now = m_clock.epochMs();
    qint64& due = unit == Unit::second ? m_secondDue : m_minuteDue;
    if (due > now)
        return;
    due = nextBoundary(now, unit == Unit::second ? 1000 : 60000);
    arm();
}

void TileClock::arm()
{
    qint64 target = 0;
    for (const qint64 due : {m_secondDue, m_minuteDue}) {
        if (due > 0)
            target = target == 0 ? due : std::min(target, due);
    }
    if (target == 0) {
        m_timer.reset();
        m_armedFor = 0;
        return;
    }
    if (m_timer && m_armedFor == target)
        return;
    const qint64 now = m_clock.epochMs();
    qint64 wait = std::max<qint64>(target - now, 0);
    if (wait > preciseWindowMs + 100)
        wait -= preciseWindowMs;
    m_armedFor = target;
    m_timer = m_clock.schedule(static_cast<int>(wait), false, [this] { fire(); });
}

void TileClock::fire()
{
    const qint64 now = m_clock.epochMs();
    const bool second = m_secondDue > 0 && now >= m_secondDue;
    const bool minute = m_minuteDue > 0 && now >= m_minuteDue;
    if (second)
        m_secondDue = 0;
    if (minute)
        m_minuteDue = 0;
    // Re-armed before announcing: a listener may ask again at once, from within the signal.
    m_armedFor = 0;
    m_timer.reset();
    arm();
    if (second || minute)
        emit secondBegan();
    if (minute)
        emit minuteBegan();
}

} // namespace orvik
