#pragma once

#include "platform/AppOpener.h"
#include "platform/folders/FileKinds.h"
#include "platform/folders/FolderWatch.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace orvik::platform {

// What the Trash holds, as a look found it.
enum class TrashState { Empty, HasItems, Unreadable };

// The one way to the files and folders that the dock shows but does not keep: the folders of
// stacks and what they hold, the files on the shelf, files dropped on the dock, the launchers it
// pins and starts, files the user chooses to read or write, pictures a player names, the pictures
// of icons that are files, the Trash. None of it runs on the GUI thread: each answer is handed to
// `done` there, unless `context` has gone by then.
//
// Any of these may lie on a mount that stops answering, and a thread that waits on such a mount
// can be neither woken nor killed: it would keep the whole process from ending. So the work goes
// where the mounts on the way to its paths allow (MountTable): on a thread of this process while
// they all answer, else to a worker process, which the dock leaves behind at its end whatever it
// waits for. Nothing here ever looks at a mount that may stall from within this process.
class FileWork : public QObject {
    Q_OBJECT

public:
    enum class ListOrder { dateAdded, name, kind };

    // A folder's visible entries, read once, in each order asked for.
    struct Listed {
        // Names, at most the limit in each order; empty when the folder cannot be read.
        QList<QStringList> listings;
        // What the folder and its listed entries are, by path (when asked for). An entry whose
        // kind could not be told without waiting on another mount is left out.
        QHash<QString, FileKind> kinds;
        // How the kernel reports the folder's changes from now on.
        FolderWatch::Added watch;
    };

    // Whether a file is there (a link: whatever it leads to), and whether it lies on a mount that
    // may stop answering, where reading it may wait for ever.
    struct Presence {
        bool exists = false;
        bool mayStall = false;
        bool operator==(const Presence&) const = default;
    };

    // The trash folders a look covers: the home trash, and those of the mounts at `mounts`.
    struct TrashPlaces {
        bool home = false;
        QStringList mounts;
    };
    struct TrashLook {
        TrashState state = TrashState::Empty;
        // The trash folders that exist there.
        QStringList folders;
        // Where the kernel reports the next change; partial when it may not.
        FolderWatch::Watches watches;
    };

    using Maker = std::function<FileWork*()>;

    // The process-wide instance, made by the maker the backend registered; before one is
    // registered, one that answers nothing.
    static FileWork& shared();
    static void setMaker(Maker maker);

    // What each of `paths` is. Paths on different mounts may be answered apart, each group as
    // soon as it is known, so `done` may run more than once.
    virtual void probe(const QStringList& paths, QObject* context,
                       std::function<void(QHash<QString, FileKind>)> done) = 0;
    // Whether each of `paths` exists, answered in groups as probe() is.
    virtual void findPresence(const QStringList& paths, QObject* context,
                              std::function<void(QHash<QString, Presence>)> done) = 0;
    // Lists `folder`: the first `limit` visible entries in each of `orders`, and with `withKinds`
    // what they are. Where the folder is looked at in this process, `registrar` watches it first.
    virtual void list(const QString& folder, const QList<ListOrder>& orders, int limit, bool withKinds,
                      const FolderWatch::Registrar& registrar, QObject* context,
                      std::function<void(Listed)> done) = 0;
    // What each of `paths` is as a launcher (readLauncher() by `applicationFolders`), answered in
    // groups as probe() is.
    virtual void readLaunchers(const QStringList& paths, const QStringList& applicationFolders,
                               QObject* context, std::function<void(QHash<QString, LauncherFile>)> done) = 0;
    // Each of `paths` read whole when it is a regular file of at most `largest` bytes (nothing
    // otherwise, StoredFile::read), answered in groups as probe() is.
    virtual void readFiles(const QStringList& paths, qint64 largest, QObject* context,
                           std::function<void(QHash<QString, std::optional<QByteArray>>)> done) = 0;
    // Writes `bytes` to `path` whole or not at all (writeFileAtomically); gives why it did not.
    virtual void writeFile(const QString& path, const QByteArray& bytes, QObject* context,
                           std::function<void(std::optional<QString>)> done) = 0;
    // Moves (or copies) each of `sources` into `folder` under a free name (FileMover); gives the
    // new paths of those that went.
    virtual void moveIntoFolder(const QStringList& sources, const QString& folder, QObject* context,
                                std::function<void(QStringList)> done) = 0;

    // Looks at the trash folders of `places`; where that is done in this process, `registrar`
    // watches them first.
    virtual void lookAtTrash(const TrashPlaces& places, const FolderWatch::Registrar& registrar,
                             QObject* context, std::function<void(TrashLook)> done) = 0;
    // Moves `path` into the trash of its own mount, or the home trash; gives where it went, or
    // nothing when it did not.
    virtual void moveToTrash(const QString& path, QObject* context, std::function<void(QString)> done) = 0;
    // Erases what the trash folders of `places` held at `takenNs` (Trash::erase); tells whether
    // nothing seen was left behind.
    virtual void emptyTrash(const TrashPlaces& places, qint64 takenNs, QObject* context,
                            std::function<void(bool)> done) = 0;

    // Gathers what `ask` answers about `paths` (in groups, as probe() does) into one answer for
    // `done`: once every path has its answer, or after `waitMs` with those that came by then. For
    // what must happen soon or not at all (a drop, a start): an answer that comes later, once the
    // mount answers again, is dropped. `done` runs once, on the GUI thread, never from within
    // this call, and not once `context` has gone.
    template <typename Value>
    static void gather(const QStringList& paths, int waitMs, QObject* context,
                       const std::function<void(std::function<void(QHash<QString, Value>)>)>& ask,
                       std::function<void(QHash<QString, Value>)> done)
    {
        struct Gathering {
            QHash<QString, Value> answers;
            QSet<QString> left;
            std::function<void(QHash<QString, Value>)> done;
        };
        auto gathering = std::make_shared<Gathering>();
        gathering->left = QSet<QString>(paths.begin(), paths.end());
        gathering->done = std::move(done);
        const auto finish = [gathering] {
            if (auto answered = std::exchange(gathering->done, {}))
                answered(std::exchange(gathering->answers, {}));
        };
        QTimer::singleShot(gathering->left.isEmpty() ? 0 : waitMs, context, finish);
        if (gathering->left.isEmpty())
            return;
        ask([gathering, finish](const QHash<QString, Value>& group) {
            for (auto it = group.cbegin(); it != group.cend(); ++it) {
                if (gathering->left.remove(it.key()))
                    gathering->answers.insert(it.key(), it.value());
            }
            if (gathering->left.isEmpty())
                finish();
        });
    }

protected:
    explicit FileWork(QObject* parent = nullptr);
};

} // namespace orvik::platform
