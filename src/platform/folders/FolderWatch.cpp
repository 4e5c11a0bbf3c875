#include "platform/folders/FolderWatch.h"

#include "platform/folders/MountWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/magic.h>
#include <mutex>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace orvik::platform {

struct FolderWatch::Shared {
    struct Watch {
        QString path;
        QStringList names; // empty for every entry
        // The path with its links resolved, as the mount table names places.
        QByteArray resolved;
    };

    ~Shared() {
        if (fd >= 0)
            ::close(fd);
    }

    int fd = -1;
    std::mutex mutex;
    QHash<int, Watch> byDescriptor;
};

namespace {

constexpr uint32_t entriesMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                 IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t arrivalsMask = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;

// Changes made on another machine, or by a file-system daemon on its own, never pass through
// this kernel, so its notifications miss them.
bool notifiesEveryChange(const QString& folder) {
    struct statfs fs {};
    if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case CIFS_SUPER_MAGIC:
    case SMB2_SUPER_MAGIC:
    case FUSE_SUPER_MAGIC:
    case V9FS_MAGIC:
    case CEPH_SUPER_MAGIC:
    case AFS_SUPER_MAGIC:
    case AFS_FS_MAGIC:
    case CODA_SUPER_MAGIC:
    case NCP_SUPER_MAGIC:
    case 0x47504653UL: // GPFS
    case 0x0BD00BD0UL: // Lustre
        return false;
    default:
        return true;
    }
}

// `path` with every link on the way resolved, as the kernel spells it; as it stands when that
// fails.
QByteArray resolvedPath(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    char* resolved = ::realpath(native.constData(), nullptr);
    if (!resolved)
        return native;
    const QByteArray result(resolved);
    ::free(resolved);
    return result;
}

// Whether a mount coming or going at `point` is news for `watch`: the mount is the folder itself
// or lies above it, so that the folder is another one now, or it is one of the entries watched.
bool changesFolder(const QByteArray& point, const FolderWatch::Shared::Watch& watch)
{
    const QByteArray& folder = watch.resolved;
    if (point == folder || point == "/" || folder.startsWith(point + '/'))
        return true;
    const qsizetype slash = point.lastIndexOf('/');
    const QByteArray parent = slash == 0 ? QByteArray("/") : point.left(slash);
    return parent == folder &&
           (watch.names.isEmpty() || watch.names.contains(QFile::decodeName(point.mid(slash + 1))));
}

FolderWatch::Added addWatch(const std::shared_ptr<FolderWatch::Shared>& shared, const QString& folder,
                            uint32_t mask, const QStringList& names) {
    FolderWatch::Added added;
    if (!shared || shared->fd < 0 || folder.isEmpty())
        return added;
    const QString wanted = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    bool exact = true;
    QString path = wanted;
    QStringList wantedNames = names;
    for (;;) {
        // Added to what the folder is watched for already: one folder has one descriptor, which
        // other owners of this watch may be using for other names.
        const int descriptor =
            ::inotify_add_watch(shared->fd, QFile::encodeName(path).constData(), mask | IN_MASK_ADD);
        if (descriptor >= 0) {
            const QByteArray resolved = resolvedPath(path);
            {
                const std::lock_guard lock(shared->mutex);
                const auto existing = shared->byDescriptor.constFind(descriptor);
                if (existing != shared->byDescriptor.cend() && existing->path == path) {
                    // Every entry stays reported when either owner wants every entry.
                    if (existing->names.isEmpty() || wantedNames.isEmpty())
                        wantedNames.clear();
                    else
                        wantedNames = QStringList(existing->names) << wantedNames;
                    wantedNames.removeDuplicates();
                }
                shared->byDescriptor.insert(descriptor, {path, wantedNames, resolved});
            }
            added.watched = path;
            if (path != wanted)
                added.coverage = exact ? FolderWatch::Coverage::ancestor : FolderWatch::Coverage::partial;
            else
                added.coverage =
                    notifiesEveryChange(path) ? FolderWatch::Coverage::full : FolderWatch::Coverage::partial;
            return added;
        }
        // Something that is no folder stands in the way: its replacement by one is still seen
        // from above, but not what the owner reads through it.
        if (errno == ENOTDIR)
            exact = false;
        else if (errno != ENOENT)
            return added;
        if (path == QLatin1String("/"))
            return added;
        // Above the folder, only the arrival of the next folder on the way to it matters, not
        // everything else that happens there.
        const QString below = path;
        path = QFileInfo(path).path();
        wantedNames = {QFileInfo(below).fileName()};
        mask = arrivalsMask | IN_DELETE_SELF | IN_MOVE_SELF;
    }
}

} // namespace

FolderWatch::Added FolderWatch::Registrar::add(const QString& folder) const {
    return addWatch(m_shared, folder, entriesMask, {});
}

FolderWatch::Added FolderWatch::Registrar::addForNames(const QString& folder, const QStringList& names) const {
    return addWatch(m_shared, folder, arrivalsMask, names);
}

void FolderWatch::Watches::add(const Added& added) {
    if (!added.watched.isEmpty())
        folders.append(added.watched);
    partial = partial || added.coverage == Coverage::partial;
}

FolderWatch::FolderWatch(QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>()) {
    m_shared->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_shared->fd >= 0) {
        m_events = new QSocketNotifier(m_shared->fd, QSocketNotifier::Read, this);
        connect(m_events, &QSocketNotifier::activated, this, &FolderWatch::readEvents);
    }
    connect(&MountWatch::shared(), &MountWatch::changed, this, &FolderWatch::mountsCameOrWent);
}

FolderWatch::~FolderWatch() {
    delete m_events;
    // A worker may still hold the registrar and be adding a folder, so the descriptor is closed
    // by the last holder; what it adds meanwhile is never read.
    keepOnly({});
}

FolderWatch::Registrar FolderWatch::registrar() const {
    Registrar registrar;
    registrar.m_shared = m_shared;
    return registrar;
}

void FolderWatch::keepOnly(const QStringList& folders) {
    const std::lock_guard lock(m_shared->mutex);
    for (auto watch = m_shared->byDescriptor.begin(); watch != m_shared->byDescriptor.end();) {
        if (folders.contains(watch->path)) {
            ++watch;
            continue;
        }
        ::inotify_rm_watch(m_shared->fd, watch.key());
        watch = m_shared->byDescriptor.erase(watch);
    }
}

QStringList FolderWatch::watched() const {
    const std::lock_guard lock(m_shared->mutex);
    QStringList folders;
    for (const Shared::Watch& watch : std::as_const(m_shared->byDescriptor))
        folders.append(watch.path);
    return folders;
}

void FolderWatch::mountsCameOrWent(const QSet<QByteArray>& points)
{
    QStringList changedFolders;
    {
        const std::lock_guard lock(m_shared->mutex);
        for (const Shared::Watch& watch : std::as_const(m_shared->byDescriptor)) {
            if (!changedFolders.contains(watch.path) &&
                std::any_of(points.begin(), points.end(),
                            [&](const QByteArray& point) { return changesFolder(point, watch); }))
                changedFolders.append(watch.path);
        }
    }
    for (const QString& folder : std::as_const(changedFolders))
        emit changed(folder);
    emit mountsChanged();
}

void FolderWatch::readEvents() {
    QStringList changedFolders;
    bool lostTrack = false;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t length = ::read(m_shared->fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        const std::lock_guard lock(m_shared->mutex);
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                lostTrack = true;
                continue;
            }
            const auto watch = m_shared->byDescriptor.constFind(event->wd);
            if (watch == m_shared->byDescriptor.cend())
                continue;
            const QString path = watch->path;
            // The folder itself going is news for every owner, whatever names it waits for.
            const bool itself = event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED);
            const bool wanted = itself || watch->names.isEmpty() ||
                                (event->len > 0 && watch->names.contains(QFile::decodeName(event->name)));
            // The folder went, or the watch was taken off: the descriptor is free for reuse.
            if (event->mask & IN_IGNORED)
                m_shared->byDescriptor.remove(event->wd);
            if (wanted && !changedFolders.contains(path))
                changedFolders.append(path);
        }
    }
    if (lostTrack)
        emit changed(QString());
    for (const QString& folder : std::as_const(changedFolders))
        emit changed(folder);
}

} // namespace orvik::platform
