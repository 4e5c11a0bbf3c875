#include "dock/stacks/FileThumbnails.h"

#include "platform/linux/themes/ImageFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QMetaObject>
#include <QMimeDatabase>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>

namespace orvik {

namespace {

// The thumbnail a file manager left for `url`, current for the file's modification time.
QImage cachedThumbnail(const QUrl& url, const QFileInfo& info)
{
    const QByteArray uri = url.toEncoded();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
                         QStringLiteral(".png");
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    platform::ImageFile::Reading png;
    png.format = "png";
    for (const char* size : {"x-large", "large"}) {
        QImage image = platform::ImageFile::read(
            cache + QStringLiteral("/thumbnails/") + QLatin1String(size) + u'/' + name, png);
        if (image.isNull())
            continue;
        const QString mtime = image.text(QStringLiteral("Thumb::MTime"));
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
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([url, guard, done = std::move(done)] {
        QImage image = read(url);
        // The context is looked at on the GUI thread only, where it lives and dies.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, image = std::move(image), done] {
                if (guard)
                    done(image);
            },
            Qt::QueuedConnection);
    });
}

} // namespace orvik
