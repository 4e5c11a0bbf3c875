#pragma once

#include <QImage>
#include <QObject>
#include <QUrl>

#include <functional>

namespace orvik {

// Previews of files for the file shelf: the desktop's shared thumbnail (the freedesktop
// thumbnail cache, which file managers fill), else for pictures the picture itself scaled down;
// other files have none and keep their icon. Files are read on the picture workers, as a file may
// lie on a mount that stops answering: a few at a time, however many the shelf holds, each
// decoded within the pictures' budget and kept no larger than `side`. A picture beyond the budget
// has no preview.
struct FileThumbnails {
    // The side, in pixels, a preview is made for: 112 pt at twice the density.
    static constexpr int side = 224;

    // The preview of `url` read now (on the calling thread); null when there is none.
    static QImage read(const QUrl& url);
    // Reads the preview on a worker and hands it to `done` on the GUI thread, unless `context`
    // is gone by then; `done` gets a null image when there is none.
    static void load(const QUrl& url, QObject* context, std::function<void(const QImage&)> done);
};

} // namespace orvik
