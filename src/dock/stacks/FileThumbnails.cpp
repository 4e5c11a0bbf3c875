/*
 * Finds a picture for a file. It first looks for a thumbnail a file manager left in the shared
 * thumbnail cache, then, for image files only, reads the file itself scaled down to `side`. load()
 * runs read() on the PictureQueue and hands the result to `done`. Folders, non-local URLs and
 * other kinds give a null image.
 */
#include "dock/stacks/FileThumbnails.h"

#include "platform/linux/themes/ImageFile.h"
#include "platform/linux/themes/PictureQueue.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace orvik {

namespace {

// The thumbnail a file manager left for `url`, current for the file's modification time.
QImage cachedThumbnail(const QUrl& url, const QFileInfo& info)
{
    const QByteArray uri = url.toEncoded();
    // The cache names a thumbnail by the hex MD5 of the file's encoded URI plus ".png", so a URL
    // encoded differently misses it.
    const QString name = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
                         QStringLiteral(".png");
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    platform::ImageFile::Reading png;
    png.format = "png";
    png.fitInto = QSize(FileThumbnails::side, FileThumbnails::side);
    png.enlarge = false;
    // The larger size is tried first; a picture bigger than `side` is shrunk, and a smaller one is
    // left as is.
    for (const char* size : {"x-large", "large"}) {
        QImage image = platform::ImageFile::read(
            cache + QStringLiteral("/thumbnails/") + QLatin1String(size) + u'/' + name, png);
        if (image.isNull())
            continue;
        const QString mtime = image.text(QStringLiteral("Thumb::MTime"));
        // A thumbnail with no recorded mtime is accepted, while one whose mtime differs from the
        // file's is stale and skipped.
        if (!mtime.isEmpty() && mtime.toLongLong() != info.lastModified().toSecsSinceEpoch())
            continue;
        return image;
    }
    return {};
}

} // namespace

QImage FileThumbnails::read(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    const QFileInfo info(url.toLocalFile());
    if (!info.isFile())
        return {};
    QImage image = cachedThumbnail(url, info);
    if (!image.isNull())
        return image;
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    if (!mime.name().startsWith(QLatin1String("image/")))
        return {};
    platform::ImageFile::Reading reading;
    reading.fitInto = QSize(side, side);
    reading.enlarge = false;
    return platform::ImageFile::read(info.filePath(), reading);
}

void FileThumbnails::load(const QUrl& url, QObject* context, std::function<void(const QImage&)> done)
{
    platform::PictureQueue::shared().post(
        context, [url] { return read(url); }, std::move(done));
}

} // namespace orvik
