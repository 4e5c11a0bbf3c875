#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace orvik::platform {

class FileWork;
class PictureQueue;

// The picture of the first of several files that gives one (an icon's custom image, then the icon
// pack's, then the app's own), from files that may lie on a mount that stops answering: FileWork
// tells which of them are there and reads them (a file worker does it for such a mount), and the
// picture workers decode the bytes; a file is read and decoded within one of their lanes, so only
// a few files' bytes are held at once. No thread of the dock waits on such a mount, and a file
// there that never answers holds back only the files after it.
class PictureFiles {
public:
    // Files larger than this are not read: what one answer of a file worker carries, with room.
    static constexpr qint64 largestFile = 32 * 1024 * 1024;

    // The picture `bytes` of `file` hold, or null; run on a picture worker.
    using Decode = std::function<QImage(const QString& file, const QByteArray& bytes)>;
    using Done = std::function<void(const QImage&)>;

    // Hands `done` the first picture `decode` makes of `files`, in their order, or a null image when
    // none gives one; on the GUI thread, never from within this call, and not once `context` has
    // gone. A file is read once every file before it is known to give none: while one of them lies
    // on a mount that does not answer, `done` waits with it.
    static void first(const QStringList& files, Decode decode, QObject* context, Done done);
    static void first(const QStringList& files, Decode decode, QObject* context, Done done, FileWork& work,
                      PictureQueue& queue);
};

} // namespace orvik::platform
