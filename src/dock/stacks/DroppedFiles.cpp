#include "dock/stacks/DroppedFiles.h"

#include "dock/stacks/FileDrag.h"
#include "model/DockStore.h"
#include "platform/AppBundle.h"
#include "platform/AppOpener.h"
#include "platform/Background.h"
#include "system/LauncherRefusals.h"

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

void DroppedFiles::addToDock(DockStore& store, const QList<QUrl>& urls, std::optional<qsizetype> index,
                             const QStringList& applicationFolders, const Refusal& refused)
{
    const QList<QUrl> dropped = apps(urls);
    if (dropped.isEmpty()) {
        store.addFolders(urls);
        return;
    }
    // The launchers may lie on a mount that stops answering.
    platform::runInBackground(
        &store,
        [dropped, applicationFolders] {
            QList<platform::LauncherTrust> trust;
            for (const QUrl& url : dropped)
                trust.append(platform::launcherTrust(url.toLocalFile(), applicationFolders));
            return trust;
        },
        [store = &store, dropped, urls, index, refused](const QList<platform::LauncherTrust>& trust) {
            QList<QUrl> trusted;
            QList<RefusedLauncher> left;
            for (qsizetype i = 0; i < dropped.size(); ++i) {
                if (trust[i] == platform::LauncherTrust::trusted)
                    trusted.append(dropped[i]);
                else
                    left.append({dropped[i].toLocalFile(), trust[i]});
            }
            if (!trusted.isEmpty())
                store->addApps(trusted, index);
            store->addFolders(urls);
            // A launcher that is refused is not dropped silently.
            if (!left.isEmpty()) {
                store->beep();
                if (refused)
                    refused(left);
            }
        });
}

} // namespace orvik
