#pragma once

#include "platform/folders/FileWork.h"
#include "platform/folders/MountTable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvik::platform {

// The user's freedesktop.org Trash: the home trash in $XDG_DATA_HOME/Trash and, for files that
// live on another mount, that mount's ".Trash/$uid" or ".Trash-$uid". Each trash folder holds
// "files" (the trashed items) and "info" (one ".trashinfo" file per item).
class Trash {
public:
    using State = TrashState;

    // `otherMountRoots` lists the roots of the mounts besides the home trash's whose trash
    // folders count as the user's Trash too; by default the local, writable mounted volumes that
    // answer. Without `withHome`, the home trash is left out (a mount's own trash alone).
    explicit Trash(std::function<QStringList()> otherMountRoots = localMountRoots, bool withHome = true);

    // $XDG_DATA_HOME/Trash, whether it exists or not.
    static QString homeTrashPath();
    // Makes the home trash's "files" and "info" folders, and every missing folder above them,
    // with owner-only access. True when both are there.
    static bool createHomeTrash();
    static QStringList localMountRoots();
    // The mount points of `mounts` whose trash folders take part: writable file systems on this
    // machine that hold the user's files and always answer (MountTable::mayStall). Decided from
    // the table alone, without touching any mount, so a stalled one never holds us up.
    static QStringList localMountRootsIn(const MountTable& mounts);

    // The roots of the other mounts whose trash folders take part, as they are now.
    QStringList otherMountRoots() const { return m_otherMountRoots(); }
    bool withHome() const { return m_withHome; }

    // The trash folders of this user that exist now, the home trash first.
    QStringList trashFolders() const;

    // Where a change of state() can begin: the "files" folder of each trash folder (the home
    // trash's whether it exists or not), and the roots of the other mounts, where a trash
    // folder of this user named one of `names` may appear.
    struct Places {
        QStringList folders;
        QStringList mountRoots;
        QStringList names;
    };
    Places changePlaces() const;

    // Whether any trash folder holds a visible item. A missing home trash is empty; a home
    // trash whose "files" folder cannot be listed is unreadable. Other mounts' trash folders
    // that cannot be listed are passed over.
    State state() const;
    // The number of visible items in all trash folders, or nothing when the home trash is
    // unreadable.
    std::optional<qint64> count() const;

    // Moves `path` into the Trash. True only when the item really is in a trash folder
    // afterwards, with its information file, and no longer at `path`.
    bool moveToTrash(const QString& path, QString* pathInTrash = nullptr) const;

    // What the Trash held at one moment: per trash folder, its items and their information
    // files as they were then.
    struct Snapshot {
        struct Entry {
            QByteArray name; // in "files"; its information file is name + ".trashinfo" in "info"
            bool hasFile = false;
            bool hasInfo = false;
            // Who the entry was, so that another item trashed under the same name later is
            // told apart: the inode of the item, and the inode and change time of its
            // information file.
            quint64 fileInode = 0;
            quint64 infoInode = 0;
            qint64 infoChangeNs = 0;
        };
        struct Folder {
            QString path;
            QList<Entry> entries;
        };
        QList<Folder> folders;
        // The moment the snapshot stands for (see fileClockNs()).
        qint64 takenNs = 0;
    };
    // What the Trash holds at the moment `takenNs`, which may lie a little before the listing:
    // an item whose information file was written at or after it is left out.
    Snapshot snapshot(qint64 takenNs = fileClockNs()) const;
    // Now, in ns since the epoch on the coarse clock the kernel stamps files with: no file written
    // after this moment carries an earlier time (one written less than a tick before may carry a
    // later one, as file systems stamp finely a file whose times were read).
    static qint64 fileClockNs();

    // Erases what `snapshot` saw, without following symbolic links, keeping the trash folders
    // themselves. Items trashed since then stay, with their information files: each item goes
    // before its information file (which, while it exists, keeps the name from being taken),
    // and an item whose name has been taken anew is passed over. Information without its item
    // goes only when it was written a moment before the snapshot, since a trash in progress
    // writes the information file first. True when nothing seen was left behind.
    bool erase(const Snapshot& snapshot) const;

    // Erases what the Trash holds now: erase(snapshot()).
    bool empty() const;

    // Names that a Trash folder may hold without counting as holding anything.
    static bool isHiddenEntry(const QString& name);

private:
    std::function<QStringList()> m_otherMountRoots;
    bool m_withHome = true;
};

} // namespace orvik::platform
