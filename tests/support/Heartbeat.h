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
// seconds): 250 ms, or twice the longest wait seen idle and a little more. A sanitized build on a
// small machine busy with other work keeps even an idle thread waiting past 100 ms now and then,
// though a thread that goes on answers its timer far sooner on a quiet one (the tests print it).
inline qint64 allowedHeartbeatGapMs()
{
    Heartbeat idle;
    QTest::qWait(3000);
    return std::max<qint64>(250, 2 * idle.longestGapMs() + 50);
}

} // namespace orvik::test
