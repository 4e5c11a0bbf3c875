#include "platform/folders/MountTable.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

// The table writes spaces, tabs, line breaks and backslashes in paths as "\ooo".
QByteArray unescaped(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && value < 256) {
                out += char(value);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

QString joined(const QString& folder, const QString& name)
{
    return folder == QLatin1String("/") ? folder + name : folder + u'/' + name;
}

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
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
    for (const QByteArray& line : mountInfo.split('\n')) {
        // "id parent major:minor root point options [optional fields...] - type source super-options"
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf("-");
        if (fields.size() < 6 || separator < 6 || separator + 1 >= fields.size())
            continue;
        Mount mount;
        mount.id = fields[0].toInt();
        mount.point = QFile::decodeName(unescaped(fields[4]));
        if (!mount.point.startsWith(u'/'))
            continue;
        mount.type = fields[separator + 1];
        const QList<QByteArray> options = fields[5].split(',');
        const QList<QByteArray> superOptions =
            separator + 3 < fields.size() ? fields[separator + 3].split(',') : QList<QByteArray>();
        mount.readOnly = options.contains("ro") || superOptions.contains("ro");
        mount.mayStall = mayStall(mount.type);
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

QSet<QString> MountTable::pointsChangedSince(const MountTable& before) const
{
    const auto identities = [](const MountTable& table) {
        QSet<std::pair<int, QString>> mounts;
        for (const Mount& mount : table.m_mounts)
            mounts.insert({mount.id, mount.point});
        return mounts;
    };
    const QSet<std::pair<int, QString>> now = identities(*this);
    const QSet<std::pair<int, QString>> then = identities(before);
    QSet<QString> points;
    for (const auto& [id, point] : now - then)
        points.insert(point);
    for (const auto& [id, point] : then - now)
        points.insert(point);
    return points;
}

const MountTable::Mount* MountTable::mountAt(const QString& point) const
{
    for (qsizetype i = m_mounts.size() - 1; i >= 0; --i) {
        if (m_mounts[i].point == point)
            return &m_mounts[i];
    }
    return nullptr;
}

std::optional<QString> MountTable::stallingMountOnTheWayTo(const QString& path) const
{
    // From the root down: the walk meets the outermost mount first.
    QString prefix = QStringLiteral("/");
    const QStringList names = path.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0;; ++i) {
        if (const Mount* mount = mountAt(prefix); mount && mount->mayStall)
            return prefix;
        if (i == names.size())
            return std::nullopt;
        prefix = joined(prefix, names[i]);
    }
}

MountTable::Walk MountTable::walk(const QString& path) const
{
    Walk walk;
    walk.resolved = QStringLiteral("/");
    if (const Mount* root = mountAt(walk.resolved); root && root->mayStall) {
        walk.stallingMount = walk.resolved;
        return walk;
    }
    QStringList pending = path.split(u'/', Qt::SkipEmptyParts);
    int links = 0;
    bool exists = true;
    while (!pending.isEmpty()) {
        const QString name = pending.takeFirst();
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            walk.resolved = parentOf(walk.resolved);
            continue;
        }
        const QString candidate = joined(walk.resolved, name);
        if (!exists) {
            // Nothing lies beyond a name that is not there: the rest is taken as it is spelled.
            walk.resolved = candidate;
            continue;
        }
        if (const Mount* mount = mountAt(candidate); mount && mount->mayStall) {
            walk.resolved = candidate;
            walk.stallingMount = candidate;
            return walk;
        }
        // On a mount that answers, and not the point of one that may stall: safe to look at.
        const QByteArray native = QFile::encodeName(candidate);
        struct stat status {};
        const bool found = ::lstat(native.constData(), &status) == 0;
        if (!found || !S_ISLNK(status.st_mode)) {
            exists = found;
            walk.resolved = candidate;
            continue;
        }
        QByteArray target(4096, '\0');
        const ssize_t length = ::readlink(native.constData(), target.data(), size_t(target.size()));
        if (++links > maxLinks || length <= 0 || length >= target.size()) {
            // A loop or a broken link ends the walk here, as it ends the kernel's.
            walk.resolved = candidate;
            exists = false;
            continue;
        }
        target.truncate(length);
        const QString targetPath = QFile::decodeName(target);
        if (targetPath.startsWith(u'/')) {
            walk.resolved = QStringLiteral("/");
            if (const Mount* root = mountAt(walk.resolved); root && root->mayStall) {
                walk.stallingMount = walk.resolved;
                return walk;
            }
        }
        pending = targetPath.split(u'/', Qt::SkipEmptyParts) + pending;
    }
    return walk;
}

QSet<QString> MountTable::stallingMountsIn(const QString& folder) const
{
    QSet<QString> names;
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    for (const Mount& mount : m_mounts) {
        if (mount.point.startsWith(prefix) && !mount.point.mid(prefix.size()).contains(u'/') &&
            mountAt(mount.point) == &mount && mount.mayStall)
            names.insert(mount.point.mid(prefix.size()));
    }
    return names;
}

} // namespace orvik::platform
