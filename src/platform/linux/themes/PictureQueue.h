#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>

namespace orvik::platform {

// Pictures made off the GUI thread a few at a time: at most `lanes` jobs run at once, in the order
// they were asked for, so that reading and decoding never take more memory and processor time
// than that, however many pictures a folder or the shelf asks for. A job that has run longer than
// `stalledMs` is held by a file that does not answer (a stalled mount): it no longer counts, and
// the next job starts beside it. The jobs run on the dock's own workers, never on Qt's global
// thread pool, which Qt's own painting waits on.
class PictureQueue : public QObject {
    Q_OBJECT
public:
    using Job = std::function<QImage()>;
    using Done = std::function<void(const QImage&)>;
    // A job that hands its picture on when it has it (read through FileWork, then decoded with
    // runInBackground()): it takes its lane from when it is started on the GUI thread until it
    // calls `finished` there, once, never from within the call.
    using LaterJob = std::function<void(Done finished)>;

    static constexpr int defaultLanes = 2;
    static constexpr int defaultStalledMs = 5000;

    explicit PictureQueue(int lanes = defaultLanes, int stalledMs = defaultStalledMs,
                          QObject* parent = nullptr);

    // The process's queue, shared by the icons and the file shelf's previews.
    static PictureQueue& shared();

    // Runs `job` on a worker and hands its picture to `done` here, on the GUI thread, unless
    // `context` is gone by then; a job whose context went before it started is dropped.
    void post(QObject* context, Job job, Done done);
    void postLater(QObject* context, LaterJob job, Done done);
    // Decodes on a worker of its own, below the GUI thread's priority, and hands the picture to
    // `finished` here: the decoding step of a LaterJob, once its bytes are read.
    void decode(Job job, Done finished);
    // Jobs waiting or running, stalled ones included.
    int pending() const { return int(m_waiting.size() + m_running.size()); }
    // Jobs running that still count against the lanes.
    int runningLanes() const;

private:
    struct Waiting {
        QPointer<QObject> context;
        LaterJob job;
        Done done;
    };
    struct Running {
        QElapsedTimer since;
        bool stalled = false;
    };

    void startWaiting();
    void markStalled();

    int m_lanes;
    int m_stalledMs;
    std::deque<Waiting> m_waiting;
    QHash<quint64, Running> m_running;
    quint64 m_nextJob = 0;
    QTimer m_stallCheck;
};

} // namespace orvik::platform
