#include "platform/linux/filework/FileOperations.h"

#include "platform/files/StoredFile.h"
#include "platform/files/Trash.h"
#include "platform/linux/filework/FileMover.h"
#include "platform/linux/filework/FolderListing.h"

#include <QFile>
#include <QScopeGuard>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// Whether the entry `nativeName` of the folder open as `folderFd` (resolved as `folder`, as the
// kernel spells it) is a link that leads onto a mount that may stall.
bool leadsOntoStallingMount(const MountTable& mounts, int folderFd, const QByteArray& folder,
                            const QByteArray& nativeName)
{
    if (!mounts.anyMayStall())
        return false;
    struct stat status {};
    if (::fstatat(folderFd, nativeName.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(status.st_mode))
        return false;
    QByteArray target(4096, '\0');
    const ssize_t length =
        ::readlinkat(folderFd, nativeName.constData(), target.data(), size_t(target.size()));
    if (length <= 0 || length >= target.size())
        return false;
    target.truncate(length);
    const QByteArray path = target.startsWith('/') ? target : folder + '/' + target;
    return mounts.leadsOntoStallingMountNative(path);
}

Trash trashOf(const FileWork::TrashPlaces& places)
{
    return Trash([mounts = places.mounts] { return mounts; }, places.home);
}

} // namespace

QHash<QString, FileKind> FileOperations::probe(const QStringList& paths)
{
    QHash<QString, FileKind> kinds;
    for (const QString& path : paths)
        kinds.insert(path, FileKinds::probe(path));
    return kinds;
}

QHash<QString, FileWork::Presence> FileOperations::findPresence(const QStringList& paths)
{
    QHash<QString, FileWork::Presence> found;
    for (const QString& path : paths) {
        struct stat status {};
        found.insert(path, {::stat(QFile::encodeName(path).constData(), &status) == 0, false});
    }
    return found;
}

QHash<QString, LauncherFile> FileOperations::readLaunchers(const QStringList& paths,
                                                           const QStringList& applicationFolders, Reach reach)
{
    QStringList folders = applicationFolders;
    if (reach == Reach::answeringMountsOnly) {
        const MountTable mounts = MountTable::current();
        folders.removeIf([&](const QString& folder) { return mounts.leadsOntoStallingMount(folder); });
    }
    QHash<QString, LauncherFile> launchers;
    for (const QString& path : paths)
        launchers.insert(path, readLauncher(path, folders));
    return launchers;
}

QHash<QString, std::optional<QByteArray>> FileOperations::readFiles(const QStringList& paths, qint64 largest)
{
    QHash<QString, std::optional<QByteArray>> files;
    for (const QString& path : paths) {
        StoredFile file = StoredFile::read(path, largest);
        files.insert(path, file.state == StoredFile::State::read ? std::optional(std::move(file.bytes))
                                                                 : std::nullopt);
    }
    return files;
}

FileWork::Listed FileOperations::list(const QString& folder, const QList<FileWork::ListOrder>& orders,
                                      int limit, bool withKinds, const FolderWatch::Registrar* registrar,
                                      Reach reach)
{
    FileWork::Listed listed;
    listed.listings.resize(orders.size());
    // The watch first, so that a change made while the folder is read is reported after it.
    if (registrar)
        listed.watch = registrar->add(folder);

    // In the dock, the points of mounts that may stall are listed by name and never looked at.
    const bool careful = reach == Reach::answeringMountsOnly;
    const MountTable mounts = careful ? MountTable::current() : MountTable();
    const QByteArray resolved = careful ? mounts.walk(folder).resolved : QFile::encodeName(folder);
    const QSet<QByteArray> notLookedAt = mounts.stallingMountsIn(resolved);

    if (withKinds)
        listed.kinds.insert(folder, FileKinds::probe(folder));
    // Opened once: the kinds are looked at through the folder that was read.
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return listed;
    const auto closeFolder = qScopeGuard([folderFd] { ::close(folderFd); });
    const std::optional<std::vector<FolderListing::Entry>> entries =
        FolderListing::read(folderFd, orders, notLookedAt);
    if (!entries)
        return listed;
    QList<int> shown;
    for (qsizetype i = 0; i < orders.size(); ++i) {
        for (const int index : FolderListing::order(*entries, orders[i], limit)) {
            listed.listings[i].append((*entries)[size_t(index)].name);
            if (!shown.contains(index))
                shown.append(index);
        }
    }
    if (!withKinds || shown.isEmpty())
        return listed;

    // What each listed entry is, looked at through the folder itself, so that a name that is no
    // UTF-8 is found as it is spelled on the disk.
    for (const int index : std::as_const(shown)) {
        const FolderListing::Entry& entry = (*entries)[size_t(index)];
        if (notLookedAt.contains(entry.nativeName) ||
            (careful && leadsOntoStallingMount(mounts, folderFd, resolved, entry.nativeName)))
            continue;
        const QString path = joined(folder, entry.name);
        listed.kinds.insert(path, FileKinds::probeAt(folderFd, entry.nativeName, path));
    }
    return listed;
}

QStringList FileOperations::moveIntoFolder(const QStringList& sources, const QString& folder)
{
    QStringList moved;
    for (const QString& source : sources) {
        const QString path = FileMover::moveIntoFolder(source, folder);
        if (!path.isEmpty())
            moved.append(path);
    }
    return moved;
}

FileWork::TrashLook FileOperations::lookAtTrash(const FileWork::TrashPlaces& places,
                                                const FolderWatch::Registrar* registrar)
{
    FileWork::TrashLook look;
    const Trash trash = trashOf(places);
    // The watches first, so that a change made while the Trash is read is reported after it.
    if (registrar) {
        const Trash::Places watched = trash.changePlaces();
        for (const QString& folder : watched.folders)
            look.watches.add(registrar->add(folder));
        for (const QString& root : watched.mountRoots) {
            // Arrivals by name are seen only on the root itself, and only when every change is
            // reported there; a watch short of that is let go, and the poll follows the root.
            const FolderWatch::Added added = registrar->addForNames(root, watched.names);
            const bool whole = added.coverage == FolderWatch::Coverage::full;
            look.watches.add(whole ? added : FolderWatch::Added());
        }
    } else {
        // What a worker looks at is not watched: the owner looks again at an interval.
        look.watches.partial = true;
    }
    look.folders = trash.trashFolders();
    look.state = trash.state();
    return look;
}

QString FileOperations::moveToTrash(const QString& path, const QString& stallingMount)
{
    const Trash trash =
        stallingMount.isEmpty() ? Trash() : Trash([stallingMount] { return QStringList{stallingMount}; });
    QString inTrash;
    return trash.moveToTrash(path, &inTrash) ? inTrash : QString();
}

bool FileOperations::emptyTrash(const FileWork::TrashPlaces& places, qint64 takenNs)
{
    const Trash trash = trashOf(places);
    return trash.erase(trash.snapshot(takenNs));
}

} // namespace orvik::platform
