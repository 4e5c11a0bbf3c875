#pragma once

#include "platform/folders/FileWork.h"

#include <QByteArray>
#include <QCborMap>
#include <QCborValue>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvik::platform {

// What the dock and the file worker say to each other over the worker's standard input and
// output: frames of a 32-bit little-endian length and that many bytes of CBOR, one map each. A
// request names its operation ("op") and carries an "id" that its answer repeats; the worker
// answers requests in the order they end, not the order they came.
class FileWorkerProtocol {
public:
    // Larger frames are never written, and a reader that meets one stops reading.
    static constexpr qint64 maxFrameBytes = 64 * 1024 * 1024;

    static QByteArray frame(const QCborMap& message);
    // The first whole frame of `buffer`, taken out of it; none while it is incomplete. `broken`
    // is set when the buffer holds no frame at all.
    static std::optional<QCborMap> takeFrame(QByteArray& buffer, bool& broken);

    // The requests, without their ids.
    static QCborMap probe(const QStringList& paths);
    static QCborMap findPresence(const QStringList& paths);
    static QCborMap readLaunchers(const QStringList& paths, const QStringList& applicationFolders);
    static QCborMap readFiles(const QStringList& paths, qint64 largest);
    static QCborMap writeFile(const QString& path, const QByteArray& bytes);
    static QCborMap list(const QString& folder, const QList<FileWork::ListOrder>& orders, int limit,
                         bool withKinds);
    static QCborMap moveIntoFolder(const QStringList& sources, const QString& folder);
    static QCborMap lookAtTrash(const FileWork::TrashPlaces& places);
    static QCborMap moveToTrash(const QString& path, const QString& stallingMount);
    static QCborMap emptyTrash(const FileWork::TrashPlaces& places, qint64 takenNs);

    // The worker's side: carries out `request` (FileOperations) and gives its answer, id and all.
    static QCborMap answer(const QCborMap& request);

    // The dock's side: what an answer holds. An answer that is missing (the worker ended) or
    // unreadable gives the empty value of each, but for the kinds of `paths`, which are then
    // known by their names alone.
    static QHash<QString, FileKind> kinds(const QCborValue& answer, const QStringList& paths);
    static QHash<QString, FileWork::Presence> presence(const QCborValue& answer, const QStringList& paths);
    // A launcher of `paths` the answer does not hold is none.
    static QHash<QString, LauncherFile> launchers(const QCborValue& answer, const QStringList& paths);
    // A file of `paths` the answer does not hold, or holds larger than `largest`, was not read.
    static QHash<QString, std::optional<QByteArray>> files(const QCborValue& answer, const QStringList& paths,
                                                           qint64 largest);
    // Why the file was not written; an answer that never came says so.
    static std::optional<QString> written(const QCborValue& answer);
    static FileWork::Listed listed(const QCborValue& answer, qsizetype orders);
    static QStringList paths(const QCborValue& answer);
    static FileWork::TrashLook trashLook(const QCborValue& answer);
    static QString path(const QCborValue& answer);
    static bool complete(const QCborValue& answer);
};

} // namespace orvik::platform
