#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace orvik::platform {

// The mounts this process sees, as the kernel lists them in /proc/self/mountinfo, and which of
// them may stop answering: a file system served by a program (FUSE) or over the network can
// leave whatever looks at it waiting in the kernel for as long as it is gone, beyond the reach
// of any signal. Reading the table never touches a mount.
//
// Paths are compared as the kernel spells them, byte for byte: a folder whose name is no UTF-8
// has no faithful QString, so paths given as text are encoded first, and links are followed in
// their own bytes.
class MountTable {
public:
    struct Mount {
        // The kernel's number for the mount; one made again at the same point has another.
        int id = -1;
        // As the kernel spells it.
        QByteArray point;
        QByteArray type;
        bool readOnly = false;
        bool mayStall = false;
    };

    // The table in the text of /proc/self/mountinfo (read by libmount); lines it cannot read are
    // passed over.
    static MountTable parse(const QByteArray& mountInfo);
    // The table as it is now, read again only once the kernel has reported a change. Any thread.
    static MountTable current();

    // Whether a file system of `type` may stop answering.
    static bool mayStall(const QByteArray& type);

    // In the order they were mounted.
    const QList<Mount>& mounts() const { return m_mounts; }
    // Whether any of them may stall; when none does, no walk can come to one.
    bool anyMayStall() const { return m_anyMayStall; }

    // The points of the mounts that came or went since `before`.
    QSet<QByteArray> pointsChangedSince(const MountTable& before) const;

    // The point of a mount that may stall which the walk to `path` (absolute and clean) enters by
    // name alone, before any link is followed, if any.
    std::optional<QString> stallingMountOnTheWayTo(const QString& path) const;

    // The walk the kernel makes to a path, links followed.
    struct Walk {
        // The path with every link on the way resolved, as far as the walk went.
        QByteArray resolved;
        // The point of the mount that may stall where the walk stopped, if it came to one (as
        // text, to name it by).
        std::optional<QString> stallingMount;
    };
    // Walks to `path` (absolute) as the kernel would, following the links on the way with lstat
    // and readlink, but looks at folders of mounts that answer only: it stops at the point of a
    // mount that may stall. For workers: it waits on the local file systems.
    Walk walk(const QString& path) const;
    // The same for a path as the kernel spells it.
    Walk walkNative(const QByteArray& path) const;
    // Whether the walk to `path` comes to a mount that may stall.
    bool leadsOntoStallingMount(const QString& path) const
    {
        return m_anyMayStall && walk(path).stallingMount.has_value();
    }
    bool leadsOntoStallingMountNative(const QByteArray& path) const
    {
        return m_anyMayStall && walkNative(path).stallingMount.has_value();
    }

    // The names in `folder` (resolved, as the kernel spells it) that are points of mounts that
    // may stall.
    QSet<QByteArray> stallingMountsIn(const QByteArray& folder) const;

private:
    // The mount seen at `point` (the last one mounted there), if any.
    const Mount* mountAt(const QByteArray& point) const;

    QList<Mount> m_mounts;
    // Where in m_mounts the last mount at each point is.
    QHash<QByteArray, qsizetype> m_byPoint;
    bool m_anyMayStall = false;
};

} // namespace orvik::platform
