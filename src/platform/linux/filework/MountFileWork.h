#pragma once

#include "platform/folders/FileWork.h"
#include "platform/folders/MountTable.h"

#include <QCborMap>
#include <QCborValue>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <sys/types.h>

namespace orvik::platform {

class FileWorkerProcess;

// FileWork as the dock does it: each piece of work first goes to a thread of the dock, which
// walks to its paths through the mounts that answer (MountTable::walk) and does the work there
// unless the walk comes to a mount that may stall. Such work goes to a file worker of that mount
// instead (FileWorker, a process of its own, at most `workersPerMount` of them): a worker that
// has kept a request waiting and answered nothing for `stallMs` takes no more, and the next
// request starts another. A worker with nothing to do for a minute ends, and starts again when it
// is needed.
class MountFileWork final : public FileWork {
    Q_OBJECT

public:
    static constexpr int stallMs = 2000;
    static constexpr int workersPerMount = 2;
    static constexpr int idleMs = 60000;

    // `program` is the file worker's executable; `mounts` gives the mount table, on the dock's
    // threads (the kernel's by default).
    explicit MountFileWork(QString program, std::function<MountTable()> mounts = &MountTable::current,
                           QObject* parent = nullptr);
    ~MountFileWork() override;

    // The file worker beside the program (a build folder) or where it is installed; where it
    // should be installed when it is in neither place.
    static QString installedWorker();

    void probe(const QStringList& paths, QObject* context,
               std::function<void(QHash<QString, FileKind>)> done) override;
    void findPresence(const QStringList& paths, QObject* context,
                      std::function<void(QHash<QString, Presence>)> done) override;
    void readLaunchers(const QStringList& paths, const QStringList& applicationFolders, QObject* context,
                       std::function<void(QHash<QString, LauncherFile>)> done) override;
    void readFiles(const QStringList& paths, qint64 largest, QObject* context,
                   std::function<void(QHash<QString, std::optional<QByteArray>>)> done) override;
    void writeFile(const QString& path, const QByteArray& bytes, QObject* context,
                   std::function<void(std::optional<QString>)> done) override;
    void list(const QString& folder, const QList<ListOrder>& orders, int limit, bool withKinds,
              const FolderWatch::Registrar& registrar, QObject* context,
              std::function<void(Listed)> done) override;
    void moveIntoFolder(const QStringList& sources, const QString& folder, QObject* context,
                        std::function<void(QStringList)> done) override;
    void lookAtTrash(const TrashPlaces& places, const FolderWatch::Registrar& registrar, QObject* context,
                     std::function<void(TrashLook)> done) override;
    void moveToTrash(const QString& path, QObject* context, std::function<void(QString)> done) override;
    void emptyTrash(const TrashPlaces& places, qint64 takenNs, QObject* context,
                    std::function<void(bool)> done) override;

    // The worker processes running now, for tests.
    QList<pid_t> workerProcesses() const;

private:
    // What a worker's answer holds (FileWorkerAnswers), read on the thread that reads the
    // worker's answers: nothing when it is no answer to the request.
    template <typename Answer> using Decode = std::function<std::optional<Answer>(const QCborValue& result)>;

    // Does `here` on a thread of the dock when the walks to all of `paths` pass mounts that answer
    // only; otherwise sends the request `request` makes for the mount that may stall to that
    // mount's worker, and `decode` reads its answer.
    template <typename Answer>
    void route(const QStringList& paths, QObject* context, std::function<Answer()> here,
               std::function<QCborMap(const QString& mount)> request, Decode<Answer> decode,
               std::function<void(Answer)> done);
    // The same for work on each path apart: the paths on mounts that answer are done here, those
    // on each mount that may stall by its worker; `done` runs once for each group, and `decode`
    // reads a worker's answer about the group's paths.
    template <typename Answer>
    void split(const QStringList& paths, QObject* context, std::function<Answer(const QStringList&)> here,
               std::function<QCborMap(const QStringList&)> request,
               std::function<std::optional<Answer>(const QCborValue&, const QStringList&)> decode,
               std::function<void(Answer)> done);

    // Sends `request` to a worker of `mount`; `done` gets what `decode` reads of its answer, or
    // the request's failure, unless `context` has gone.
    template <typename Answer>
    void send(const QString& mount, const QCborMap& request, QObject* context, Decode<Answer> decode,
              std::function<void(Answer)> done);
    FileWorkerProcess* workerFor(const QString& mount);
    void endIdleWorkers();

    QString m_program;
    std::function<MountTable()> m_mounts;
    // By the point of their mount, the one that takes new requests last.
    QHash<QString, QList<FileWorkerProcess*>> m_workers;
    QTimer m_idleCheck;
};

// Makes a MountFileWork with the file worker at `program` (by default where it is installed)
// what FileWork::shared() hands out. Called once, before it is first asked for.
void useFileWorkers(const QString& program = {});

} // namespace orvik::platform
