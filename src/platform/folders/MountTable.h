#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace orvik::platform {

// The mounts this process sees, as the kernel lists them in /proc/self/mountinfo, and which of
// them may stop answering: a file system served by a program (FUSE) or over the network can
// leave whatever looks at it waiting in the kernel for as long as it is gone, beyond the reach
// of any signal. Reading the table never touches a mount.
class MountTable {
public:
    struct Mount {
        // The kernel's number for the mount; one made again at the same point has another.
        int id = -1;
        QString point;
        QByteArray type;
        bool readOnly = false;
        bool mayStall = false;
    };

    // The table in the text of /proc/self/mountinfo; lines it cannot read are passed over.
    static MountTable parse(const QByteArray& mountInfo);
    // The table as it is now, read again only once the kernel has reported a change. Any thread.
    static MountTable current();

    // Whether a file system of `type` may stop answering.
    static bool mayStall(const QByteArray& type);

    // In the order they were mounted.
    const QList<Mount>& mounts() const { return m_mounts; }

    // The points of the mounts that came or went since `before`.
    QSet<QString> pointsChangedSince(const MountTable& before) const;

    // The point of a mount that may stall which the walk to `path` (absolute and clean) enters by
    // name alone, before any link is followed, if any.
    std::optional<QString> stallingMountOnTheWayTo(const QString& path) const;

    // The walk the kernel makes to a path, links followed.
    struct Walk {
        // The path with every link on the way resolved, as far as the walk went.
        QString resolved;
        // The point of the mount that may stall where the walk stopped, if it came to one.
        std::optional<QString> stallingMount;
    };
    // Walks to `path` (absolute) as the kernel would, following the links on the way with lstat
    // and readlink, but looks at folders of mounts that answer only: it stops at the point of a
    // mount that may stall. For workers: it waits on the local file systems.
    Walk walk(const QString& path) const;

    // The names in `folder` (resolved) that are points of mounts that may stall.
    QSet<QString> stallingMountsIn(const QString& folder) const;

private:
    // The mount seen at `point` (the last one mounted there), if any.
    const Mount* mountAt(const QString& point) const;

    QList<Mount> m_mounts;
};

} // namespace orvik::platform
