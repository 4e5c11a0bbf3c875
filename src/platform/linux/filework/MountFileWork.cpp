/*
 * Carries out each FileWork request either on a background thread of the dock or in a separate
 * file worker process, chosen by whether the walk to its paths through the mount table comes to a
 * mount that may stall. route sends a whole request one way or the other, while split divides
 * per-path requests so that answering paths are done locally and each stalling mount's group goes
 * to that mount's worker. send hands a request to the worker that workerFor picks, and delivers
 * the decoded answer to `done` unless the context has gone. Workers are kept per mount point in
 * m_workers. A timer, started by send and stopped by endIdleWorkers once no worker is left, ends
 * the workers that have been idle.
 */
#include "platform/linux/filework/MountFileWork.h"

#include "platform/Background.h"
#include "platform/LogCategories.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Trash.h"
#include "platform/linux/filework/FileOperations.h"
#include "platform/linux/filework/FileWorkerAnswers.h"
#include "platform/linux/filework/FileWorkerProcess.h"
#include "platform/linux/filework/FileWorkerProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <optional>
#include <utility>

namespace orvik::platform {
namespace {

// The folders a look at the trash or its emptying reads: one on a mount that may stall sends it
// to that mount's worker.
QStringList trashPaths(const FileWork::TrashPlaces& places)
{
    // The home trash goes first when asked for. With neither home nor mounts the list is empty,
    // and route then does the work here, since no walk can reach a stalling mount.
    QStringList paths = places.mounts;
    if (places.home)
        paths.prepend(Trash::homeTrashPath());
    return paths;
}

} // namespace

MountFileWork::MountFileWork(QString program, std::function<MountTable()> mounts, QObject* parent)
    : FileWork(parent)
    , m_program(std::move(program))
    , m_mounts(std::move(mounts))
{
    // Checking at half of idleMs means a worker ends between 60000 and 90000 ms after it last
    // became idle: the checks come every 30000 ms.
    m_idleCheck.setInterval(idleMs / 2);
    connect(&m_idleCheck, &QTimer::timeout, this, &MountFileWork::endIdleWorkers);
}

MountFileWork::~MountFileWork() = default;

QString MountFileWork::installedWorker()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QString installed = QDir::cleanPath(folder + QStringLiteral("/" ORVIK_FILE_WORKER_FROM_PROGRAM));
    // The worker beside the program is tried first, so a build folder's worker wins over an
    // installed one.
    for (const QString& candidate : {folder + QStringLiteral("/" ORVIK_FILE_WORKER_NAME), installed}) {
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).absoluteFilePath();
    }
    // Where it is missing: said when it is first needed.
    return installed;
}

template <typename Answer>
void MountFileWork::route(const QStringList& paths, QObject* context, std::function<Answer()> here,
                          std::function<QCborMap(const QString& mount)> request, Decode<Answer> decode,
                          std::function<void(Answer)> done)
{
    // Holds an answer when the work was done here; otherwise `mount` names the stalling mount
    // whose worker gets the request.
    struct Routed {
        std::optional<Answer> answer;
        QString mount;
    };
    runInBackground(
        context,
        [paths, here = std::move(here), mounts = m_mounts]() -> Routed {
            // The mount table is read on the background thread each time a request is routed, so
            // mounts added or removed since the last request are seen.
            const MountTable table = mounts();
            // The first path whose walk reaches a stalling mount decides: with paths on two
            // different stalling mounts, the whole request goes to the first one's worker.
            for (const QString& path : paths) {
                if (const std::optional<QString> mount = table.walk(path).stallingMount)
                    return {std::nullopt, *mount};
            }
            return {here(), {}};
        },
        [self = QPointer(this), context, request = std::move(request), decode = std::move(decode),
         done = std::move(done)](Routed routed) {
            // An answer done here is handed on even when this object has gone; only sending to a
            // worker needs it.
            if (routed.answer) {
                done(std::move(*routed.answer));
                return;
            }
            if (!self)
                return;
            self->template send<Answer>(routed.mount, request(routed.mount), context, decode, done);
        });
}

template <typename Answer>
void MountFileWork::split(const QStringList& paths, QObject* context,
                          std::function<Answer(const QStringList&)> here,
                          std::function<QCborMap(const QStringList&)> request,
                          std::function<std::optional<Answer>(const QCborValue&, const QStringList&)> decode,
                          std::function<void(Answer)> done)
{
    struct Split {
        std::optional<Answer> answer;
        // The paths on each mount that may stall, by its point.
        QHash<QString, QStringList> elsewhere;
    };
    runInBackground(
        context,
        [paths, here = std::move(here), mounts = m_mounts]() -> Split {
            const MountTable table = mounts();
            Split split;
            QStringList answering;
            // Each path is sorted on its own: for example, with path a on an answering mount and
            // paths b and c under one stalling mount, `here` gets [a] and that mount's worker gets
            // [b, c].
            for (const QString& path : paths) {
                if (const std::optional<QString> mount = table.walk(path).stallingMount)
                    split.elsewhere[*mount].append(path);
                else
                    answering.append(path);
            }
            // `here` runs only when some path is local. With no paths at all, `done` is never
            // called.
            if (!answering.isEmpty())
                split.answer = here(answering);
            return split;
        },
        [self = QPointer(this), context, request = std::move(request), decode = std::move(decode),
         done = std::move(done)](Split split) {
            if (split.answer)
                done(std::move(*split.answer));
            // The local answer is handed on before this check. Sending stops once this object is
            // gone, and each group's decode is bound to that group's paths.
            for (auto it = split.elsewhere.cbegin(); self && it != split.elsewhere.cend(); ++it)
                self->template send<Answer>(
                    it.key(), request(it.value()), context,
                    [decode, paths = it.value()](const QCborValue& result) { return decode(result, paths); },
                    done);
        });
}

void MountFileWork::probe(const QStringList& paths, QObject* context,
                          std::function<void(QHash<QString, FileKind>)> done)
{
    split<QHash<QString, FileKind>>(paths, context, &FileOperations::probe, &FileWorkerProtocol::probe,
                                    &FileWorkerAnswers::kinds, std::move(done));
}

void MountFileWork::findPresence(const QStringList& paths, QObject* context,
                                 std::function<void(QHash<QString, Presence>)> done)
{
    split<QHash<QString, Presence>>(paths, context, &FileOperations::findPresence,
                                    &FileWorkerProtocol::findPresence, &FileWorkerAnswers::presence,
                                    std::move(done));
}

void MountFileWork::readLaunchers(const QStringList& paths, const QStringList& applicationFolders,
                                  QObject* context, std::function<void(QHash<QString, LauncherFile>)> done)
{
    split<QHash<QString, LauncherFile>>(
        paths, context,
        [applicationFolders](const QStringList& here) {
            return FileOperations::readLaunchers(here, applicationFolders,
                                                 FileOperations::Reach::answeringMountsOnly);
        },
        [applicationFolders](const QStringList& there) {
            return FileWorkerProtocol::readLaunchers(there, applicationFolders);
        },
        &FileWorkerAnswers::launchers, std::move(done));
}

void MountFileWork::readFiles(const QStringList& paths, qint64 largest, QObject* context,
                              std::function<void(QHash<QString, std::optional<QByteArray>>)> done)
{
    split<QHash<QString, std::optional<QByteArray>>>(
        paths, context,
        [largest](const QStringList& here) { return FileOperations::readFiles(here, largest); },
        [largest](const QStringList& there) { return FileWorkerProtocol::readFiles(there, largest); },
        [largest](const QCborValue& answer, const QStringList& there) {
            return FileWorkerAnswers::files(answer, there, largest);
        },
        std::move(done));
}

void MountFileWork::writeFile(const QString& path, const QByteArray& bytes, QObject* context,
                              std::function<void(std::optional<QString>)> done)
{
    route<std::optional<QString>>(
        {path}, context, [path, bytes] { return writeFileAtomically(path, bytes); },
        [path, bytes](const QString&) { return FileWorkerProtocol::writeFile(path, bytes); },
        &FileWorkerAnswers::written, std::move(done));
}

void MountFileWork::list(const QString& folder, const QList<ListOrder>& orders, int limit, bool withKinds,
                         const FolderWatch::Registrar& registrar, QObject* context,
                         std::function<void(Listed)> done)
{
    route<Listed>(
        {folder}, context,
        [folder, orders, limit, withKinds, registrar] {
            return FileOperations::list(folder, orders, limit, withKinds, &registrar,
                                        FileOperations::Reach::answeringMountsOnly);
        },
        [folder, orders, limit, withKinds](const QString&) {
            return FileWorkerProtocol::list(folder, orders, limit, withKinds);
        },
        [folder, count = orders.size(), limit](const QCborValue& answer) {
            return FileWorkerAnswers::listed(answer, folder, count, limit);
        },
        std::move(done));
}

void MountFileWork::moveIntoFolder(const QStringList& sources, const QString& folder, QObject* context,
                                   std::function<void(QStringList)> done)
{
    route<QStringList>(
        QStringList(sources) << folder, context,
        [sources, folder] { return FileOperations::moveIntoFolder(sources, folder); },
        [sources, folder](const QString&) { return FileWorkerProtocol::moveIntoFolder(sources, folder); },
        [count = sources.size(), folder](const QCborValue& answer) {
            return FileWorkerAnswers::moved(answer, count, folder);
        },
        std::move(done));
}

void MountFileWork::lookAtTrash(const TrashPlaces& places, const FolderWatch::Registrar& registrar,
                                QObject* context, std::function<void(TrashLook)> done)
{
    route<TrashLook>(
        trashPaths(places), context,
        [places, registrar] { return FileOperations::lookAtTrash(places, &registrar); },
        [places](const QString&) { return FileWorkerProtocol::lookAtTrash(places); },
        [places](const QCborValue& answer) { return FileWorkerAnswers::trashLook(answer, places); },
        std::move(done));
}

void MountFileWork::moveToTrash(const QString& path, QObject* context, std::function<void(QString)> done)
{
    route<QString>(
        {path}, context, [path] { return FileOperations::moveToTrash(path, {}); },
        [path](const QString& mount) { return FileWorkerProtocol::moveToTrash(path, mount); },
        &FileWorkerAnswers::inTrash, std::move(done));
}

void MountFileWork::emptyTrash(const TrashPlaces& places, qint64 takenNs, QObject* context,
                               std::function<void(bool)> done)
{
    route<bool>(
        trashPaths(places), context,
        [places, takenNs] { return FileOperations::emptyTrash(places, takenNs); },
        [places, takenNs](const QString&) { return FileWorkerProtocol::emptyTrash(places, takenNs); },
        &FileWorkerAnswers::complete, std::move(done));
}

template <typename Answer>
void MountFileWork::send(const QString& mount, const QCborMap& request, QObject* context,
                         Decode<Answer> decode, std::function<void(Answer)> done)
{
    // workerFor may have just made this worker, so start is called on each send. A start error is
    // logged only on the first report for that worker program, and the request is still sent.
    FileWorkerProcess* worker = workerFor(mount);
    if (const int error = worker->start();
        error != 0 && isFirstReport(QStringLiteral("file worker ") + worker->program()))
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("The file worker %1 cannot be started (%2): folders and files on network and "
                              "FUSE mounts cannot be read, and stacks of such folders show as empty.")
                   .arg(worker->program(), errorText(error));
    // Read once, on the thread that reads the worker's answers: what `done` is handed is moved
    // there, never shared with it.
    worker->send(request, [decode = std::move(decode), guard = QPointer(context),
                           done = std::move(done)](const QCborValue& result) mutable {
        // When the result is no answer, decode is asked again with an empty CBOR value, and that
        // reading is what `done` gets. `answers` passes on whether it was a real answer.
        std::optional<Answer> answer = decode(result);
        const bool answers = answer.has_value();
        if (!answers)
            answer = decode(QCborValue());
        return FileWorkerReader::Reading{
            [guard = std::move(guard), done = std::move(done), answer = std::move(*answer)]() mutable {
                // The guard is checked when the reading is run, so `done` is skipped if the
                // context has been destroyed after the request was sent.
                if (guard)
                    done(std::move(answer));
            },
            answers};
    });
    if (!m_idleCheck.isActive())
        m_idleCheck.start();
}

FileWorkerProcess* MountFileWork::workerFor(const QString& mount)
{
    // A mount seen for the first time gets an empty list here, which the check below fills with a
    // first worker.
    QList<FileWorkerProcess*>& workers = m_workers[mount];
    // Those that take no more requests go once they have answered all they were sent.
    for (qsizetype i = workers.size() - 2; i >= 0; --i) {
        if (workers[i]->pendingCount() == 0)
            workers.takeAt(i)->deleteLater();
    }
    // A new worker is added when there is none, or when the last has stalled for stallMs while
    // fewer than workersPerMount exist. With two workers and the last stalled, the stalled one
    // keeps getting requests.
    if (workers.isEmpty() || (workers.last()->isStalled(stallMs) && workers.size() < workersPerMount))
        workers.append(new FileWorkerProcess(m_program, this));
    return workers.last();
}

void MountFileWork::endIdleWorkers()
{
    bool anyLeft = false;
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        QList<FileWorkerProcess*>& workers = it.value();
        for (qsizetype i = workers.size() - 1; i >= 0; --i) {
            // Here the last worker is checked too, so a mount whose only worker is idle loses its
            // entry entirely.
            if (workers[i]->pendingCount() == 0 && workers[i]->idleMs() >= idleMs)
                workers.takeAt(i)->deleteLater();
        }
        anyLeft = anyLeft || !workers.isEmpty();
        it = workers.isEmpty() ? m_workers.erase(it) : std::next(it);
    }
    // The timer stops when no worker is left anywhere; the next send starts it again.
    if (!anyLeft)
        m_idleCheck.stop();
}

QList<pid_t> MountFileWork::workerProcesses() const
{
    QList<pid_t> pids;
    for (const QList<FileWorkerProcess*>& workers : m_workers) {
        for (const FileWorkerProcess* worker : workers) {
            // Workers that are not running are left out, so the list holds only live process ids.
            if (worker->isRunning())
                pids.append(worker->processId());
        }
    }
    return pids;
}

void useFileWorkers(const QString& program)
{
    FileWork::setMaker([program]() -> FileWork* {
        // An empty program is resolved to installedWorker each time a MountFileWork is made.
        return new MountFileWork(program.isEmpty() ? MountFileWork::installedWorker() : program);
    });
}

} // namespace orvik::platform
