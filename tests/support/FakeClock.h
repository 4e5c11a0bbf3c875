#pragma once

#include "platform/Clock.h"

#include <QDateTime>

#include <memory>
#include <vector>

namespace orvik::test {

// A clock that moves only when told to. advance() fires every timer that falls due, in
// order of due time, and lets a timer callback schedule or cancel others.
class FakeClock : public platform::Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    ~FakeClock() override;

    QDateTime now() const override;
    qint64 monotonicMs() const override { return m_elapsedMs; }
    std::unique_ptr<platform::ClockTimer> schedule(int intervalMs, bool repeating,
                                                   std::function<void()> callback) override;

    void advance(qint64 ms);
    void advanceSeconds(double seconds) { advance(qRound64(seconds * 1000.0)); }
    // Changes the wall-clock time without moving the monotonic clock or firing timers.
    void setNow(const QDateTime& now);
    // Timers still scheduled.
    int activeTimers() const;

    struct Entry;

private:
    QDateTime m_start;
    qint64 m_wallOffsetMs = 0;
    qint64 m_elapsedMs = 0;
    quint64 m_sequence = 0;
    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace orvik::test
