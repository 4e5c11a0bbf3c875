#pragma once

#include "platform/folders/FileWork.h"
#include "platform/folders/MountTable.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace orvik::platform {

// The work FileWork hands out, done where it is carried out: on a thread of the dock for paths
// that lead through mounts that answer, or in the file worker for the others.
//
// In the dock (`reach` answeringMountsOnly) whatever a folder holds that would lead onto a mount
// that may stall (the point of such a mount, a link to one) is left alone: its kind is left out
// of a listing, to be asked for on its own. The file worker may wait on anything (`anyMount`).
class FileOperations {
public:
    enum class Reach { answeringMountsOnly, anyMount };

    static QHash<QString, FileKind> probe(const QStringList& paths);
    static QHash<QString, FileWork::Presence> findPresence(const QStringList& paths);
    // In the dock, an applications folder that leads onto a mount that may stall holds none of
    // `paths` (which lead through mounts that answer), and is not looked at.
    static QHash<QString, LauncherFile> readLaunchers(const QStringList& paths,
                                                      const QStringList& applicationFolders,
                                                      Reach reach = Reach::anyMount);
    static QHash<QString, std::optional<QByteArray>> readFiles(const QStringList& paths, qint64 largest);
    // `registrar` (null in the file worker) watches the folder before it is read.
    static FileWork::Listed list(const QString& folder, const QList<FileWork::ListOrder>& orders, int limit,
                                 bool withKinds, const FolderWatch::Registrar* registrar, Reach reach);
    static QStringList moveIntoFolder(const QStringList& sources, const QString& folder);

    static FileWork::TrashLook lookAtTrash(const FileWork::TrashPlaces& places,
                                           const FolderWatch::Registrar* registrar);
    // Into the trash of `stallingMount` (the mount that may stall that `path` lies on, when it
    // does), else of the answering mount it lies on, else the home trash.
    static QString moveToTrash(const QString& path, const QString& stallingMount);
    static bool emptyTrash(const FileWork::TrashPlaces& places, qint64 takenNs);
};

} // namespace orvik::platform
