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

// What the dock takes from a file worker's answers (FileWorkerProtocol), read strictly: an answer
// holds what its request asked for and no more, or it is no answer to that request, and the
// worker that sent it is let go. Read on the thread that reads the worker's answers.
//
// Each reader takes the answer's result. An undefined result stands for an answer that never came
// (the worker ended, or was let go) and gives the request's failure: the empty value of each, but
// for the kinds of the paths asked about, which are then known by their names alone.
class FileWorkerAnswers {
public:
    // The most bytes a frame that answers `request` can take, its length field included: what
    // the most that can be asked for takes (the limit of a listing, the paths asked about, the
    // largest file to read), each name or path at its longest.
    static qint64 largestFrame(const QCborMap& request);

    // Kinds of `paths` only; a path the answer leaves out is known by its name.
    static std::optional<QHash<QString, FileKind>> kinds(const QCborValue& result, const QStringList& paths);
    static std::optional<QHash<QString, FileWork::Presence>> presence(const QCborValue& result,
                                                                      const QStringList& paths);
    // A launcher of `paths` the answer leaves out is none.
    static std::optional<QHash<QString, LauncherFile>> launchers(const QCborValue& result,
                                                                 const QStringList& paths);
    // A file of `paths` the answer leaves out was not read; none may be larger than `largest`.
    static std::optional<QHash<QString, std::optional<QByteArray>>>
    files(const QCborValue& result, const QStringList& paths, qint64 largest);
    // Why the file was not written; an answer that never came says so.
    static std::optional<std::optional<QString>> written(const QCborValue& result);
    // At most `limit` visible names of `folder` in each of `orders` listings, and the kinds of
    // the folder and of those entries.
    static std::optional<FileWork::Listed> listed(const QCborValue& result, const QString& folder,
                                                  qsizetype orders, int limit);
    // The new paths, in `folder`, of at most as many files as were moved there.
    static std::optional<QStringList> moved(const QCborValue& result, qsizetype sources,
                                            const QString& folder);
    // The state of the trash of `places`, and at most as many trash folders as they can hold.
    static std::optional<FileWork::TrashLook> trashLook(const QCborValue& result,
                                                        const FileWork::TrashPlaces& places);
    static std::optional<QString> inTrash(const QCborValue& result);
    static std::optional<bool> complete(const QCborValue& result);
};

} // namespace orvik::platform
