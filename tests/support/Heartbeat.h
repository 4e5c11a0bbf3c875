#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace orvik::test {

// The longest wait between two turns of a 10 ms timer on the GUI thread.
class Heartbeat {
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longestGapMs = std::max(m_longestGapMs, m_sinceLast.restart()); });
        m_sinceLast.start();
        m_timer.start();
    }
    qint64 longestGapMs() const { return m_longestGapMs; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longestGapMs = 0;
};

// What a thread held by a peer or a stalled file system would exceed by far (it waits for
// seconds): 400 ms, or twice the longest wait seen idle and a little more. A thread that goes on
// answers its timer within a few tens of milliseconds on a quiet machine (the tests print it), but
// a sanitized build beside an optimised build of the package now and then waits past 250 ms once.
inline qint64 allowedHeartbeatGapMs()
{
    Heartbeat idle;
    QTest::qWait(3000);
    return std::max<qint64>(400, 2 * idle.longestGapMs() + 50);
}

} // namespace orvik::test
