#include "dock/stacks/DroppedFiles.h"

#include "dock/stacks/FileDrag.h"
#include "model/DockStore.h"
#include "platform/AppBundle.h"
#include "platform/AppOpener.h"

#include <QFileInfo>
#include <QMimeData>

#include <algorithm>

namespace orvik {

QList<QUrl> DroppedFiles::localFiles(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls() || FileDrag::isShelfDrag(mime))
        return {};
    return localFiles(mime->urls());
}

QList<QUrl> DroppedFiles::localFiles(const QList<QUrl>& urls)
{
    QList<QUrl> files;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile() || url.toLocalFile().isEmpty())
            continue;
        const QString path = url.toLocalFile();
        if (!path.endsWith(u'/') && QFileInfo(path).isDir())
            files.append(QUrl::fromLocalFile(path + u'/'));
        else
            files.append(url);
    }
    return files;
}

bool DroppedFiles::hasLocalFiles(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls() || FileDrag::isShelfDrag(mime))
        return false;
    const QList<QUrl> urls = mime->urls();
    return std::any_of(urls.begin(), urls.end(),
                       [](const QUrl& url) { return url.isLocalFile() && !url.toLocalFile().isEmpty(); });
}

QList<QUrl> DroppedFiles::apps(const QList<QUrl>& urls)
{
    QList<QUrl> result;
    for (const QUrl& url : urls) {
        if (platform::isAppBundle(url.toLocalFile()))
            result.append(url);
    }
    return result;
}

QList<QUrl> DroppedFiles::nonApps(const QList<QUrl>& urls)
{
    QList<QUrl> result;
    for (const QUrl& url : urls) {
        if (!platform::isAppBundle(url.toLocalFile()))
            result.append(url);
    }
    return result;
}

QList<QUrl> DroppedFiles::trustedApps(const QList<QUrl>& urls, const QStringList& applicationFolders)
{
    QList<QUrl> result;
    for (const QUrl& url : apps(urls)) {
        if (platform::isLaunchAllowed(url.toLocalFile(), applicationFolders))
            result.append(url);
    }
    return result;
}

void DroppedFiles::addToDock(DockStore& store, const QList<QUrl>& urls, std::optional<qsizetype> index,
                             const QStringList& applicationFolders)
{
    const QList<QUrl> trusted = trustedApps(urls, applicationFolders);
    if (!trusted.isEmpty())
        store.addApps(trusted, index);
    // A launcher that is refused is not dropped silently.
    if (trusted.size() < apps(urls).size())
        store.beep();
    store.addFolders(urls);
}

} // namespace orvik
