#pragma once

#include "platform/folders/FileWork.h"

#include <QByteArray>
#include <QCborMap>
#include <QCborValue>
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

    struct Frame {
        QCborMap message;
        // Its length field included.
        qint64 bytes = 0;
    };
    static QByteArray frame(const QCborMap& message);
    // The first whole frame of `buffer`, taken out of it; none while it is incomplete. `broken`
    // is set when the buffer holds no frame at all, or one larger than `largest` bytes: that is
    // known from its length field, before the rest of it is read.
    static std::optional<Frame> takeFrame(QByteArray& buffer, qint64 largest, bool& broken);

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
    // The dock reads it with FileWorkerAnswers.
    static QCborMap answer(const QCborMap& request);
};

} // namespace orvik::platform
