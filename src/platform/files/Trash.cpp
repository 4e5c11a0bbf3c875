#include "platform/files/Trash.h"

#include "platform/files/RemoveTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <QHash>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

constexpr qint64 listingFailed = -1;
constexpr qint64 folderMissing = -2;

// Counts the visible entries of `folder`, stopping after `limit` of them. A folder that does
// not exist gives folderMissing; one that exists but cannot be listed gives listingFailed.
qint64 visibleEntries(const QString& folder, qint64 limit) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return errno == ENOENT ? folderMissing : listingFailed;
    qint64 count = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0)
                count = listingFailed;
            break;
        }
        const QString name = QFile::decodeName(entry->d_name);
        if (name == QLatin1String(".") || name == QLatin1String("..") || Trash::isHiddenEntry(name))
            continue;
        if (++count >= limit)
            break;
    }
    ::closedir(dir);
    return count;
}

// Creates every missing folder of `path` with owner-only access, as the trash and the XDG
// base folders ask for.
bool makePathPrivate(const QString& path) {
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString prefix;
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        prefix += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(prefix);
        struct stat st {};
        if (::stat(native.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return false;
            continue;
        }
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool lexists(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A trash folder on a shared mount must be a real folder of this user, so that another user
// cannot point it (by a link, or a folder of theirs) at files we would then delete.
bool isOwnFolder(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid();
}

QString uidText() {
    return QString::number(::getuid());
}

// The trash folders that the freedesktop rules allow on the mount at `root`, whether they
// exist or not.
QStringList topTrashCandidates(const QString& root) {
    const QString base = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return {QDir::cleanPath(base + QLatin1String(".Trash/") + uidText()),
            QDir::cleanPath(base + QLatin1String(".Trash-") + uidText())};
}

// The shared ".Trash" folder of a mount is usable only when it is a real folder with the
// sticky bit, so that users cannot remove each other's folders in it.
bool sharedTrashIsSound(const QString& root) {
    const QString base = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    struct stat st {};
    return ::lstat(QFile::encodeName(base + QLatin1String(".Trash")).constData(), &st) == 0 &&
           S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
}

QString mountRootOf(const QString& path) {
    // QStorageInfo needs an existing path; walk up to the nearest one.
    QString existing = QDir::cleanPath(path);
    while (!existing.isEmpty() && existing != QLatin1String("/") && !lexists(existing))
        existing = QFileInfo(existing).path();
    return QDir::cleanPath(QStorageInfo(existing).rootPath());
}

// The mount root of the home trash, asked for at each look: QStorageInfo reads the whole mount
// table and asks the file system for its sizes, so its answer is kept for as long as the
// nearest existing folder of the path is the same one on the same device.
QString homeMountRoot(const QString& home) {
    struct Known {
        QString existing;
        dev_t device = 0;
        QString root;
    };
    static std::mutex mutex;
    static Known known;

    QString existing = QDir::cleanPath(home);
    struct stat st {};
    while (::lstat(QFile::encodeName(existing).constData(), &st) != 0) {
        if (existing.isEmpty() || existing == QLatin1String("/"))
            return mountRootOf(home);
        existing = QFileInfo(existing).path();
    }
    {
        const std::lock_guard lock(mutex);
        if (known.existing == existing && known.device == st.st_dev && !known.root.isEmpty())
            return known.root;
    }
    const QString root = QDir::cleanPath(QStorageInfo(existing).rootPath());
    const std::lock_guard lock(mutex);
    known = {existing, st.st_dev, root};
    return root;
}

qint64 nanoseconds(const timespec& time) {
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

const QByteArray infoSuffix = QByteArrayLiteral(".trashinfo");

int openFolderAt(const QString& path) {
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The names in the folder open as `fd` (which stays open), without "." and "..".
QList<QByteArray> namesIn(int fd) {
    QList<QByteArray> names;
    const int copy = ::dup(fd);
    if (copy < 0)
        return names;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    return names;
}

std::optional<struct stat> statAt(int fd, const QByteArray& name) {
    struct stat st {};
    if (fd < 0 || ::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return st;
}

} // namespace

Trash::Trash(std::function<QStringList()> otherMountRoots, bool withHome)
    : m_otherMountRoots(std::move(otherMountRoots))
    , m_withHome(withHome) {}

QString Trash::homeTrashPath() {
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QLatin1String("/Trash"));
}

bool Trash::createHomeTrash()
{
    const QString home = homeTrashPath();
    return makePathPrivate(home + QLatin1String("/files")) && makePathPrivate(home + QLatin1String("/info"));
}

QStringList Trash::localMountRoots() {
    // Read from the kernel's table rather than through QStorageInfo, which asks every mount
    // for its size first: a network mount that stopped answering would hang each check.
    return localMountRootsIn(MountTable::current());
}

QStringList Trash::localMountRootsIn(const MountTable& mounts) {
    // Kernel interfaces, not places where a user's files live.
    static const QList<QByteArray> kernelTypes{
        "proc",      "sysfs",       "cgroup",     "cgroup2", "devpts",     "devtmpfs",  "mqueue",
        "debugfs",   "tracefs",     "securityfs", "pstore",  "bpf",        "configfs",  "fusectl",
        "hugetlbfs", "binfmt_misc", "efivarfs",   "nsfs",    "rpc_pipefs", "selinuxfs", "rootfs"};
    const auto isUnder = [](const QString& path, QLatin1String folder) {
        return path == folder || path.startsWith(folder + QLatin1Char('/'));
    };
    QStringList roots;
    for (const MountTable::Mount& mount : mounts.mounts()) {
        // A read-only mount's trash can never be emptied.
        if (mount.mayStall || mount.readOnly || kernelTypes.contains(mount.type))
            continue;
        const QString root = QDir::cleanPath(QFile::decodeName(mount.point));
        if (isUnder(root, QLatin1String("/proc")) || isUnder(root, QLatin1String("/sys")) ||
            isUnder(root, QLatin1String("/dev")))
            continue;
        if (!roots.contains(root))
            roots.append(root);
    }
    return roots;
}

bool Trash::isHiddenEntry(const QString& name) {
    return name == QLatin1String(".DS_Store") || name == QLatin1String(".localized");
}

QStringList Trash::trashFolders() const {
    QStringList folders;
    const QString home = homeTrashPath();
    if (m_withHome && QFileInfo(home).isDir())
        folders.append(home);
    const QString homeRoot = homeMountRoot(home);
    for (const QString& root : m_otherMountRoots()) {
        if (QDir::cleanPath(root) == homeRoot)
            continue;
        const QStringList candidates = topTrashCandidates(root);
        if (sharedTrashIsSound(root) && isOwnFolder(candidates[0]))
            folders.append(candidates[0]);
        if (isOwnFolder(candidates[1]))
            folders.append(candidates[1]);
    }
    return folders;
}

Trash::Places Trash::changePlaces() const {
    Places places;
    const QString home = homeTrashPath();
    for (const QString& folder : trashFolders())
        places.folders.append(folder + QLatin1String("/files"));
    if (m_withHome && !places.folders.contains(home + QLatin1String("/files")))
        places.folders.prepend(home + QLatin1String("/files"));
    const QString homeRoot = homeMountRoot(home);
    for (const QString& root : m_otherMountRoots()) {
        if (QDir::cleanPath(root) != homeRoot)
            places.mountRoots.append(QDir::cleanPath(root));
    }
    places.names = {QStringLiteral(".Trash"), QLatin1String(".Trash-") + uidText()};
    return places;
}

Trash::State Trash::state() const {
    const QStringList folders = trashFolders();
    const QString home = homeTrashPath();
    for (const QString& folder : folders) {
        const qint64 count = visibleEntries(folder + QLatin1String("/files"), 1);
        if (count == listingFailed && folder == home)
            return State::Unreadable;
        if (count > 0)
            return State::HasItems;
    }
    return State::Empty;
}

std::optional<qint64> Trash::count() const {
    const QString home = homeTrashPath();
    qint64 total = 0;
    for (const QString& folder : trashFolders()) {
        const qint64 count =
            visibleEntries(folder + QLatin1String("/files"), std::numeric_limits<qint64>::max());
        if (count == listingFailed && folder == home)
            return std::nullopt;
        if (count > 0)
            total += count;
    }
    return total;
}

bool Trash::moveToTrash(const QString& path, QString* pathInTrash) const {
    if (path.isEmpty())
        return false;
    QString source = QFileInfo(path).absoluteFilePath();
    while (source.size() > 1 && source.endsWith(QLatin1Char('/')))
        source.chop(1);
    source = QDir::cleanPath(source);

    // Items already in a trash folder (or a trash folder itself) stay where they are.
    const QString home = homeTrashPath();
    QStringList folders = trashFolders();
    if (!folders.contains(home))
        folders.append(home);
    for (const QString& folder : std::as_const(folders)) {
        if (source == folder || source.startsWith(folder + QLatin1Char('/')))
            return false;
    }

    // Without an existing home trash, Qt falls back to the working directory and still
    // reports success; make sure the folders are there first.
    if (!createHomeTrash())
        return false;

    QString target;
    if (!QFile::moveToTrash(source, &target))
        return false;

    const QString targetClean = QDir::cleanPath(QFileInfo(target).absoluteFilePath());
    const QString filesFolder = QFileInfo(targetClean).path();
    const QString trashFolder = QFileInfo(filesFolder).path();
    QStringList acceptedFolders = topTrashCandidates(mountRootOf(QFileInfo(source).path()));
    acceptedFolders.append(home);
    const QString infoFile = trashFolder + QLatin1String("/info/") + QFileInfo(targetClean).fileName() +
                             QLatin1String(".trashinfo");
    const bool inTrash = QFileInfo(filesFolder).fileName() == QLatin1String("files") &&
                         acceptedFolders.contains(trashFolder) && lexists(targetClean) &&
                         QFileInfo::exists(infoFile) && !lexists(source);
    if (inTrash) {
        if (pathInTrash)
            *pathInTrash = targetClean;
        return true;
    }

    // The item went somewhere that is not a trash: put it back where the user left it.
    if (lexists(targetClean) && !lexists(source)) {
        if (::renameat2(AT_FDCWD, QFile::encodeName(targetClean).constData(), AT_FDCWD,
                        QFile::encodeName(source).constData(), RENAME_NOREPLACE) == 0)
            QFile::remove(infoFile);
    }
    return false;
}

qint64 Trash::fileClockNs() {
    // The coarse clock is the one file times come from, so a file made after this moment never
    // carries an earlier time.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return nanoseconds(now);
}

Trash::Snapshot Trash::snapshot(qint64 takenNs) const {
    Snapshot snapshot;
    snapshot.takenNs = takenNs;

    for (const QString& path : trashFolders()) {
        Snapshot::Folder folder{path, {}};
        QHash<QByteArray, qsizetype> indexOf;
        const auto entryNamed = [&](const QByteArray& name) -> Snapshot::Entry& {
            const auto found = indexOf.constFind(name);
            if (found != indexOf.constEnd())
                return folder.entries[*found];
            indexOf.insert(name, folder.entries.size());
            folder.entries.append(Snapshot::Entry{name});
            return folder.entries.last();
        };
        // Items first: a trash in progress writes its information file before it moves the
        // item in, so an item that arrives after this listing is not in the snapshot at all,
        // and an item listed without information really has none.
        const int filesFd = openFolderAt(path + QLatin1String("/files"));
        if (filesFd >= 0) {
            for (const QByteArray& name : namesIn(filesFd)) {
                const std::optional<struct stat> st = statAt(filesFd, name);
                if (!st)
                    continue;
                Snapshot::Entry& entry = entryNamed(name);
                entry.hasFile = true;
                entry.fileInode = st->st_ino;
            }
            ::close(filesFd);
        }
        const int infoFd = openFolderAt(path + QLatin1String("/info"));
        if (infoFd >= 0) {
            for (const QByteArray& infoName : namesIn(infoFd)) {
                if (!infoName.endsWith(infoSuffix) || infoName.size() == infoSuffix.size())
                    continue;
                const std::optional<struct stat> st = statAt(infoFd, infoName);
                if (!st)
                    continue;
                Snapshot::Entry& entry = entryNamed(infoName.chopped(infoSuffix.size()));
                entry.hasInfo = true;
                entry.infoInode = st->st_ino;
                entry.infoChangeNs = nanoseconds(st->st_ctim);
            }
            ::close(infoFd);
        }
        // Trashed since the moment the snapshot stands for: not part of it, item and all. No file
        // written before the listing ended carries a later time than this, unless the clock has
        // been set back since; such a file is older than the snapshot, not younger, and a Trash
        // emptied just after the clock stepped back is still emptied.
        timespec listed{};
        ::clock_gettime(CLOCK_REALTIME, &listed);
        const qint64 listedNs = nanoseconds(listed);
        folder.entries.removeIf([&](const Snapshot::Entry& entry) {
            return entry.hasInfo && entry.infoChangeNs >= takenNs && entry.infoChangeNs <= listedNs;
        });
        snapshot.folders.append(std::move(folder));
    }
    return snapshot;
}

bool Trash::erase(const Snapshot& snapshot) const {
    // Information without its item is taken only when it was written a while before the
    // snapshot; a younger one may belong to a trash still moving its item in.
    constexpr qint64 settledNs = 1000000000;
    const qint64 settledBefore = snapshot.takenNs - settledNs;

    bool ok = true;
    for (const Snapshot::Folder& folder : snapshot.folders) {
        const int filesFd = openFolderAt(folder.path + QLatin1String("/files"));
        const int infoFd = openFolderAt(folder.path + QLatin1String("/info"));
        bool erasedAny = false;
        for (const Snapshot::Entry& entry : folder.entries) {
            const QByteArray infoName = entry.name + infoSuffix;
            const std::optional<struct stat> info = statAt(infoFd, infoName);
            const std::optional<struct stat> file = statAt(filesFd, entry.name);
            const bool sameInfo = info && entry.hasInfo && quint64(info->st_ino) == entry.infoInode &&
                                  nanoseconds(info->st_ctim) == entry.infoChangeNs;
            const bool sameFile = file && entry.hasFile && quint64(file->st_ino) == entry.fileInode;

            bool eraseFile = false;
            bool eraseInfo = false;
            if (entry.hasFile && entry.hasInfo) {
                // The name may have been freed and taken again since; then it is another item.
                eraseFile = sameInfo && sameFile;
                eraseInfo = sameInfo && (sameFile || !file);
            } else if (entry.hasFile) {
                eraseFile = sameFile && !info;
            } else if (entry.hasInfo) {
                eraseInfo = sameInfo && !file && entry.infoChangeNs < settledBefore;
            }

            if (eraseFile) {
                if (!platform::removeTreeAt(filesFd, entry.name)) {
                    // What is left of the item stays restorable with its information.
                    ok = false;
                    continue;
                }
                erasedAny = true;
            }
            if (eraseInfo) {
                if (::unlinkat(infoFd, infoName.constData(), 0) != 0 && errno != ENOENT)
                    ok = false;
                erasedAny = true;
            }
        }
        // The size cache describes folders that are gone now; its readers rebuild it.
        if (erasedAny &&
            ::unlink(QFile::encodeName(folder.path + QLatin1String("/directorysizes")).constData()) != 0 &&
            errno != ENOENT)
            ok = false;
        if (filesFd >= 0)
            ::close(filesFd);
        if (infoFd >= 0)
            ::close(infoFd);
    }
    return ok;
}

bool Trash::empty() const {
    return erase(snapshot());
}

} // namespace orvik::platform
