#include "platform/folders/MountTable.h"

#include <QFile>

#include <libmount/libmount.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

QByteArray joinedNative(const QByteArray& folder, const QByteArray& name)
{
    return folder == "/" ? folder + name : folder + '/' + name;
}

QByteArray parentOfNative(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QList<QByteArray> namesOf(const QByteArray& path)
{
    QList<QByteArray> names = path.split('/');
    names.removeAll(QByteArray());
    return names;
}

// Enough for any sane chain of links; the kernel itself gives up after 40.
constexpr int maxLinks = 40;

QByteArray readWhole(int fd)
{
    QByteArray text;
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return text;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, got);
    }
    return text;
}

bool holdsReadOnly(const char* options)
{
    return options && QByteArray(options).split(',').contains("ro");
}

} // namespace

bool MountTable::mayStall(const QByteArray& type)
{
    // Served by a program: "fuse", "fuseblk" and "fuse.<program>".
    if (type.startsWith("fuse") && type != "fusectl")
        return true;
    // Over the network, by a host, or mounted on demand (autofs mounts whatever lies behind it,
    // often a network share, just for being looked at).
    static const QList<QByteArray> remote{"nfs",   "nfs4",     "cifs",     "smb3",      "smbfs",  "ncpfs",
                                          "afs",   "ceph",     "9p",       "glusterfs", "lustre", "gfs2",
                                          "ocfs2", "gpfs",     "orangefs", "pvfs2",     "beegfs", "coda",
                                          "davfs", "virtiofs", "vboxsf",   "autofs"};
    return remote.contains(type);
}

MountTable MountTable::parse(const QByteArray& mountInfo)
{
    MountTable table;
    if (mountInfo.isEmpty())
        return table;
    // libmount undoes the table's escapes ("\040" for a space, "\134" for a backslash) and leaves
    // every other byte as it is.
    const std::unique_ptr<FILE, decltype(&std::fclose)> stream(
        ::fmemopen(const_cast<char*>(mountInfo.constData()), size_t(mountInfo.size()), "r"), &std::fclose);
    const std::unique_ptr<libmnt_table, decltype(&mnt_unref_table)> parsed(mnt_new_table(), &mnt_unref_table);
    if (!stream || !parsed || mnt_table_parse_stream(parsed.get(), stream.get(), "/proc/self/mountinfo") != 0)
        return table;
    const std::unique_ptr<libmnt_iter, decltype(&mnt_free_iter)> next(mnt_new_iter(MNT_ITER_FORWARD),
                                                                      &mnt_free_iter);
    libmnt_fs* fs = nullptr;
    while (next && mnt_table_next_fs(parsed.get(), next.get(), &fs) == 0) {
        const char* point = mnt_fs_get_target(fs);
        const char* type = mnt_fs_get_fstype(fs);
        if (!point || point[0] != '/' || !type)
            continue;
        Mount mount;
        mount.id = mnt_fs_get_id(fs);
        mount.point = point;
        mount.type = type;
        mount.readOnly =
            holdsReadOnly(mnt_fs_get_vfs_options(fs)) || holdsReadOnly(mnt_fs_get_fs_options(fs));
        mount.mayStall = mayStall(mount.type);
        // The last one mounted at a point hides those before it.
        table.m_byPoint.insert(mount.point, table.m_mounts.size());
        table.m_anyMayStall = table.m_anyMayStall || mount.mayStall;
        table.m_mounts.append(mount);
    }
    return table;
}

MountTable MountTable::current()
{
    static std::mutex mutex;
    static MountTable table;
    static int fd = -1;
    static bool read = false;

    const std::lock_guard lock(mutex);
    if (fd < 0)
        fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return table;
    bool changed = !read;
    if (read) {
        // The table reports a change as an exceptional condition, once per change.
        pollfd watch{fd, POLLPRI, 0};
        changed = ::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLPRI | POLLERR));
    }
    if (changed) {
        table = parse(readWhole(fd));
        read = true;
    }
    return table;
}

QSet<QByteArray> MountTable::pointsChangedSince(const MountTable& before) const
{
    const auto identities = [](const MountTable& table) {
        QSet<std::pair<int, QByteArray>> mounts;
        mounts.reserve(table.m_mounts.size());
        for (const Mount& mount : table.m_mounts)
            mounts.insert({mount.id, mount.point});
        return mounts;
    };
    const QSet<std::pair<int, QByteArray>> now = identities(*this);
    const QSet<std::pair<int, QByteArray>> then = identities(before);
    QSet<QByteArray> points;
    for (const auto& [id, point] : now - then)
        points.insert(point);
    for (const auto& [id, point] : then - now)
        points.insert(point);
    return points;
}

const MountTable::Mount* MountTable::mountAt(const QByteArray& point) const
{
    const auto found = m_byPoint.constFind(point);
    return found == m_byPoint.cend() ? nullptr : &m_mounts[*found];
}

std::optional<QString> MountTable::stallingMountOnTheWayTo(const QString& path) const
{
    // From the root down: the walk meets the outermost mount first.
    QByteArray prefix("/");
    const QList<QByteArray> names = namesOf(QFile::encodeName(path));
    for (qsizetype i = 0;; ++i) {
        if (const Mount* mount = mountAt(prefix); mount && mount->mayStall)
            return QFile::decodeName(prefix);
        if (i == names.size())
            return std::nullopt;
        prefix = joinedNative(prefix, names[i]);
    }
}

MountTable::Walk MountTable::walk(const QString& path) const
{
    return walkNative(QFile::encodeName(path));
}

MountTable::Walk MountTable::walkNative(const QByteArray& path) const
{
    Walk walk;
    // Whether the walk stops at `point`, the point of a mount that may stall.
    const auto stopsAt = [&](const QByteArray& point) {
        const Mount* mount = mountAt(point);
        if (!mount || !mount->mayStall)
            return false;
        walk.resolved = point;
        walk.stallingMount = QFile::decodeName(point);
        return true;
    };
    walk.resolved = "/";
    if (stopsAt(walk.resolved))
        return walk;
    QList<QByteArray> pending = namesOf(path);
    int links = 0;
    bool exists = true;
    while (!pending.isEmpty()) {
        const QByteArray name = pending.takeFirst();
        if (name == ".")
            continue;
        if (name == "..") {
            walk.resolved = parentOfNative(walk.resolved);
            continue;
        }
        const QByteArray candidate = joinedNative(walk.resolved, name);
        if (!exists) {
            // Nothing lies beyond a name that is not there: the rest is taken as it is spelled.
            walk.resolved = candidate;
            continue;
        }
        if (stopsAt(candidate))
            return walk;
        // On a mount that answers, and not the point of one that may stall: safe to look at.
        struct stat status {};
        const bool found = ::lstat(candidate.constData(), &status) == 0;
        if (!found || !S_ISLNK(status.st_mode)) {
            exists = found;
            walk.resolved = candidate;
            continue;
        }
        QByteArray target(4096, '\0');
        const ssize_t length = ::readlink(candidate.constData(), target.data(), size_t(target.size()));
        if (++links > maxLinks || length <= 0 || length >= target.size()) {
            // A loop or a broken link ends the walk here, as it ends the kernel's.
            walk.resolved = candidate;
            exists = false;
            continue;
        }
        target.truncate(length);
        if (target.startsWith('/')) {
            walk.resolved = "/";
            if (stopsAt(walk.resolved))
                return walk;
        }
        pending = namesOf(target) + pending;
    }
    return walk;
}

QSet<QByteArray> MountTable::stallingMountsIn(const QByteArray& folder) const
{
    QSet<QByteArray> names;
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    for (const Mount& mount : m_mounts) {
        if (mount.mayStall && mount.point.startsWith(prefix) &&
            !mount.point.mid(prefix.size()).contains('/') && mountAt(mount.point) == &mount)
            names.insert(mount.point.mid(prefix.size()));
    }
    return names;
}

} // namespace orvik::platform
