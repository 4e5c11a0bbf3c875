#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QCborValue>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <sys/types.h>

class QSocketNotifier;

namespace orvik::platform {

// One file worker (FileWorker) as the dock sees it: started on demand, sent requests, and its
// answers handed to whoever asked, all on the GUI thread without ever waiting for it.
//
// The dock never waits for a worker to end either: one that is let go is killed, and reaped
// when it has really ended, which a worker waiting in the kernel on a dead mount does only once
// the mount answers (or the dock itself has long gone).
class FileWorkerProcess final : public QObject {
    Q_OBJECT

public:
    using Answered = std::function<void(const QCborValue&)>;

    explicit FileWorkerProcess(QString program, QObject* parent = nullptr);
    // Lets the worker go: its requests are answered with nothing.
    ~FileWorkerProcess() override;

    // Starts the worker; false when it cannot be started.
    bool start();
    bool isRunning() const { return m_pid > 0; }
    pid_t processId() const { return m_pid; }

    // Sends `request`; `answered` gets its answer, or an undefined value when the worker ended
    // first.
    void send(QCborMap request, Answered answered);
    int pendingCount() const { return int(m_pending.size()); }
    // Whether it has kept a request waiting, and answered nothing at all, for `ms`.
    bool isStalled(qint64 ms) const;
    // How long since it last answered, or was sent its first request.
    qint64 idleMs() const { return m_sinceAnswer.isValid() ? m_sinceAnswer.elapsed() : 0; }

private:
    struct Pending {
        Answered answered;
        QElapsedTimer sent;
    };
    void readAnswers();
    void writeRequests();
    void end();

    QString m_program;
    pid_t m_pid = -1;
    int m_toWorker = -1;
    int m_fromWorker = -1;
    QSocketNotifier* m_readable = nullptr;
    QSocketNotifier* m_writable = nullptr;
    QByteArray m_unsent;
    QByteArray m_received;
    qint64 m_nextId = 1;
    QHash<qint64, Pending> m_pending;
    QElapsedTimer m_sinceAnswer;
};

} // namespace orvik::platform
