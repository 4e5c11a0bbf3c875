#include "widgets/ArtworkLoader.h"

#include "platform/Background.h"
#include "platform/folders/FileWork.h"
#include "platform/HttpFetcher.h"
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

// Decodes `work`'s image away from the GUI thread (a local file may sit on a stalled mount) and
// hands it to `done` on the GUI thread, unless `context` is gone by then.
void runOffThread(std::function<QImage()> work, const QObject* context, std::function<void(QImage)> done)
{
    platform::runInBackground(const_cast<QObject*>(context), std::move(work), std::move(done));
}

} // namespace

ArtworkLoader::ArtworkLoader(platform::HttpFetcher& http, platform::FileWork* files)
    : m_http(http)
    , m_files(files)
{}

void ArtworkLoader::load(const QUrl& url, const QObject* context, std::function<void(QImage)> done)
{
    const QString scheme = url.scheme().toLower();
    if (url.isLocalFile()) {
        // A regular file of at most maximumBytes: a named pipe or a device would never end.
        const QString path = url.toLocalFile();
        platform::FileWork& files = m_files ? *m_files : platform::FileWork::shared();
        QPointer<const QObject> guard(context);
        files.readFiles(
            {path}, maximumBytes, const_cast<QObject*>(context),
            [guard, path, done = std::move(done)](const QHash<QString, std::optional<QByteArray>>& read) {
                if (!guard)
                    return;
                const std::optional<QByteArray> bytes = read.value(path);
                if (!bytes) {
                    done(QImage());
                    return;
                }
                runOffThread([bytes = *bytes] { return decoded(bytes); }, guard.data(), done);
            });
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
