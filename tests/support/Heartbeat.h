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

// A GUI thread that goes on answers its timer every 100 ms at the least. On a machine that is busy
// with other work, even an idle thread waits longer now and then; there twice the longest wait
// seen idle, and a little more, is allowed. A thread held by a peer would wait for seconds.
inline qint64 allowedHeartbeatGapMs()
{
    Heartbeat idle;
    QTest::qWait(3000);
    return std::max<qint64>(100, 2 * idle.longestGapMs() + 50);
}

} // namespace orvik::test
