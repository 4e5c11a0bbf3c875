#include "widgets/ArtworkLoader.h"

#include "platform/Background.h"
#include "platform/HttpFetcher.h"
#include "platform/files/StoredFile.h"
#include "platform/linux/themes/ImageFile.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <utility>

namespace orvik {
namespace {

QImage decoded(const QByteArray& bytes)
{
    return platform::ImageFile::decode(bytes, {});
}

// Reads a regular file of at most maximumBytes. A named pipe or a device would never end.
QImage readLocalFile(const QString& path)
{
    const platform::StoredFile file = platform::StoredFile::read(path, ArtworkLoader::maximumBytes);
    return file.state == platform::StoredFile::State::read ? decoded(file.bytes) : QImage();
}

// Decodes `work`'s image away from the GUI thread (a local file may sit on a stalled mount) and
// hands it to `done` on the GUI thread, unless `context` is gone by then.
void runOffThread(std::function<QImage()> work, const QObject* context, std::function<void(QImage)> done)
{
    platform::runInBackground(const_cast<QObject*>(context), std::move(work), std::move(done));
}

} // namespace

ArtworkLoader::ArtworkLoader(platform::HttpFetcher& http)
    : m_http(http)
{}

void ArtworkLoader::load(const QUrl& url, const QObject* context, std::function<void(QImage)> done)
{
    const QString scheme = url.scheme().toLower();
    if (url.isLocalFile()) {
        const QString path = url.toLocalFile();
        runOffThread([path] { return readLocalFile(path); }, context, std::move(done));
        return;
    }
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        platform::HttpFetcher::Limits limits;
        limits.timeoutMs = downloadTimeoutMs;
        limits.maximumBytes = maximumBytes;
        QPointer<const QObject> guard(context);
        m_http.get(url, limits, context,
                   [guard, done = std::move(done)](std::optional<QByteArray> body) mutable {
                       if (!guard)
                           return;
                       if (!body) {
                           done(QImage());
                           return;
                       }
                       runOffThread([bytes = std::move(*body)] { return decoded(bytes); }, guard.data(),
                                    std::move(done));
                   });
        return;
    }
    // Nothing else is fetched; the answer still comes later, like every other.
    QMetaObject::invokeMethod(
        const_cast<QObject*>(context), [done = std::move(done)] { done(QImage()); }, Qt::QueuedConnection);
}

} // namespace orvik
