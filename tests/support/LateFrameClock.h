#pragma once

#include "platform/Clock.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace orvik::test {

// The clock the animations read, whose frames may come late: skip() moves its time on without a
// frame in between, as a loaded machine or a process held with SIGSTOP sees it, or back, as a
// clock that was stepped. Timers are the base clock's.
class LateFrameClock : public platform::Clock {
public:
    explicit LateFrameClock(platform::Clock& base)
        : m_base(base)
    {}
    QDateTime now() const override { return m_base.now(); }
    qint64 monotonicMs() const override { return m_base.monotonicMs() + m_skippedMs; }
    std::unique_ptr<platform::ClockTimer> schedule(int intervalMs, bool repeating,
                                                   std::function<void()> callback) override
    {
        return m_base.schedule(intervalMs, repeating, std::move(callback));
    }
    void skip(qint64 ms) { m_skippedMs += ms; }

private:
    platform::Clock& m_base;
    qint64 m_skippedMs = 0;
};

} // namespace orvik::test
