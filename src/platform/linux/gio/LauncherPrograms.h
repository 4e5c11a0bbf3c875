#pragma once

#include "platform/folders/MountTable.h"

#include <QByteArray>
#include <QList>

#include <utility>

namespace orvik::platform {

// Whether GLib, reading a launcher, would look at a mount that may stop answering. It looks for
// the programs that TryExec= and Exec= name (a name without a slash in each folder of PATH in
// turn, until it is found), and takes a launcher whose program it cannot find for no application;
// a look at such a mount may wait for ever, so such a launcher is not given to GLib at all.
// Looks at the local folders on the way, as MountTable::walk() does: for workers.
class LauncherPrograms {
public:
    explicit LauncherPrograms(MountTable mounts, const QByteArray& searchPath = qgetenv("PATH"));

    // Whether any launcher could: false when no mount may stall.
    bool mayReachStallingMount() const { return m_mounts.anyMayStall(); }
    // Whether reading the launcher whose text is `text` would look at such a mount.
    bool reachStallingMount(const QByteArray& text) const;
    // Whether looking for `program` (as TryExec= or the first word of Exec= names it) would.
    bool reachesStallingMount(const QByteArray& program) const;

private:
    MountTable m_mounts;
    // The folders of PATH in order, each with whether it leads onto a mount that may stall.
    QList<std::pair<QByteArray, bool>> m_searchFolders;
};

} // namespace orvik::platform
