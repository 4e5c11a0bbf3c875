#include "dock/stacks/FileThumbnails.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QImageReader>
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
    for (const char* size : {"x-large", "large"}) {
        QImageReader reader(cache + QStringLiteral("/thumbnails/") + QLatin1String(size) + u'/' + name);
        if (!reader.canRead())
            continue;
        const QString mtime = reader.text(QStringLiteral("Thumb::MTime"));
        if (!mtime.isEmpty() && mtime.toLongLong() != info.lastModified().toSecsSinceEpoch())
            continue;
        QImage image = reader.read();
        if (!image.isNull())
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
    QImageReader reader(info.filePath());
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > side || size.height() > side))
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
    return reader.read();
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
