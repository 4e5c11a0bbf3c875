#pragma once

#include "platform/linux/filework/FileWorkerReader.h"

#include <QByteArray>
#include <QCborMap>
#include <QObject>
#include <QString>

#include <sys/types.h>

class QSocketNotifier;

namespace orvik::platform {

// One file worker (FileWorker) as the dock sees it: started on demand, sent requests, and its
// answers read and decoded on a thread of its own (FileWorkerReader) and handed to whoever asked
// on the GUI thread, which never waits for the worker.
//
// The dock never waits for a worker to end either: one that is let go is killed, and reaped
// when it has really ended, which a worker waiting in the kernel on a dead mount does only once
// the mount answers (or the dock itself has long gone). A worker is let go when it ends its
// output, or sends what it was not asked; what it still owed then fails.
class FileWorkerProcess final : public QObject {
    Q_OBJECT

public:
    using Read = FileWorkerReader::Read;

    explicit FileWorkerProcess(QString program, QObject* parent = nullptr);
    // Lets the worker go: its requests are answered with nothing.
    ~FileWorkerProcess() override;

    const QString& program() const { return m_program; }
    // Starts the worker: 0 once it runs, else why it could not be started (an errno value).
    int start();
    bool isRunning() const { return m_pid > 0; }
    pid_t processId() const { return m_pid; }

    // Sends `request`, whose answer `read` takes; fails it at once when the worker does not run.
    void send(QCborMap request, Read read);
    int pendingCount() const { return m_reader.owedCount(); }
    // Whether it has kept a request waiting, and answered nothing at all, for `ms`.
    bool isStalled(qint64 ms) const { return m_reader.isStalled(ms); }
    // How long since it last answered, or was sent its first request.
    qint64 idleMs() const { return m_reader.idleMs(); }

private:
    void writeRequests();
    void end();

    QString m_program;
    pid_t m_pid = -1;
    int m_toWorker = -1;
    QSocketNotifier* m_writable = nullptr;
    QByteArray m_unsent;
    qint64 m_nextId = 1;
    FileWorkerReader m_reader;
};

} // namespace orvik::platform
