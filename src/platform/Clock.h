#pragma once

#include <QDateTime>

#include <functional>
#include <memory>

namespace orvik::platform {

// A scheduled callback; destroying the handle cancels it.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    virtual bool isActive() const = 0;
};

// Time and timers behind one interface, so that every timer in the dock (from the 60 Hz tick
// to the 900 s weather throttle) can be driven by a fake clock in tests instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;

    // Wall-clock time, for dates shown or stored.
    virtual QDateTime now() const = 0;
    // The same instant as milliseconds since the epoch, without the local time zone that now()
    // looks up, for boundaries of seconds and minutes found several times each second.
    virtual qint64 epochMs() const { return now().toMSecsSinceEpoch(); }
    // Milliseconds on a clock that never jumps, for measuring intervals.
    virtual qint64 monotonicMs() const = 0;

    // Calls `callback` on the GUI thread after `intervalMs`, again every `intervalMs` when
    // `repeating`, until the returned handle is destroyed (a one-shot handle stays valid).
    virtual std::unique_ptr<ClockTimer> schedule(int intervalMs, bool repeating,
                                                 std::function<void()> callback) = 0;

    // Seconds since `since` on the monotonic clock.
    double secondsSince(qint64 sinceMs) const { return (monotonicMs() - sinceMs) / 1000.0; }

    // The real clock, backed by QTimer and the system time.
    static Clock& system();
};

} // namespace orvik::platform
