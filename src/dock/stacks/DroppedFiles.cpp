/*
 * Turns a drop's MIME data into local file URLs, marks folders with a trailing slash after asking
 * FileWork what each path is, and hands the result to the dock store. localUrls() is the
 * synchronous filter, which needs no disk. load() then marks folders asynchronously, and its
 * result is the list addToDock() expects. addToDock() splits off app launchers and has FileWork
 * read their trust within lookMs. It pins the trusted ones, passes the whole list to addFolders(),
 * and reports the rest after a beep.
 */
#include "dock/stacks/DroppedFiles.h"

#include "dock/stacks/FileDrag.h"
#include "model/DockStore.h"
#include "platform/AppBundle.h"
#include "platform/AppOpener.h"
#include "platform/folders/FileKinds.h"
#include "platform/folders/FileWork.h"
#include "system/LauncherRefusals.h"

#include <QMimeData>

#include <algorithm>

namespace orvik {

namespace {

bool isLocalFile(const QUrl& url)
{
    return url.isLocalFile() && !url.toLocalFile().isEmpty();
}

} // namespace

QList<QUrl> DroppedFiles::localUrls(const QMimeData* mime)
{
    // A shelf drag yields nothing even when its URLs are local, so every caller that goes through
    // here refuses it.
    if (!mime || !mime->hasUrls() || FileDrag::isShelfDrag(mime))
        return {};
    QList<QUrl> urls = mime->urls();
    urls.removeIf([](const QUrl& url) { return !isLocalFile(url); });
    return urls;
}

bool DroppedFiles::hasLocalFiles(const QMimeData* mime)
{
    return !localUrls(mime).isEmpty();
}

void DroppedFiles::load(const QList<QUrl>& urls, QObject* context,
                        std::function<void(const QList<QUrl>&)> done)
{
    // Paths already ending in '/' are known folders and are not probed. Duplicates are probed
    // once, while `urls` keeps them for marked().
    QStringList unmarked;
    for (const QUrl& url : urls) {
        if (isLocalFile(url) && !url.toLocalFile().endsWith(u'/'))
            unmarked.append(url.toLocalFile());
    }
    unmarked.removeDuplicates();
    platform::FileWork::gather<platform::FileKind>(
        unmarked, lookMs, context,
        [unmarked, context](std::function<void(QHash<QString, platform::FileKind>)> answered) {
            platform::FileWork::shared().probe(unmarked, context, std::move(answered));
        },
        [urls, done = std::move(done)](const QHash<QString, platform::FileKind>& kinds) {
            // marked() runs over the original `urls`, so drop order and duplicates survive; only
            // the folder marks come from the probe.
            done(marked(urls, kinds));
        });
}

QList<QUrl> DroppedFiles::marked(const QList<QUrl>& urls, const QHash<QString, platform::FileKind>& kinds)
{
    QList<QUrl> files;
    for (const QUrl& url : urls) {
        if (!isLocalFile(url))
            continue;
        const QString path = url.toLocalFile();
        // A path missing from `kinds` is read as a default-constructed FileKind. Example:
        // "/home/u/Docs", probed as a directory, becomes "/home/u/Docs/"; "/home/u/a.txt" is kept
        // as dropped.
        if (!path.endsWith(u'/') && kinds.value(path).isDirectory)
            files.append(QUrl::fromLocalFile(path + u'/'));
        else
            files.append(url);
    }
    return files;
}

QList<QUrl> DroppedFiles::apps(const QList<QUrl>& urls)
{
    QList<QUrl> result;
    for (const QUrl& url : urls) {
        // apps() and nonApps() apply the same test, so together they split `urls` into two lists,
        // each in drop order.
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
    // With no launcher there is nothing to ask FileWork, so the folders land synchronously, within
    // this call.
    if (dropped.isEmpty()) {
        store.addFolders(urls);
        return;
    }
    QStringList paths;
    for (const QUrl& url : dropped)
        paths.append(url.toLocalFile());
    paths.removeDuplicates();
    // A launcher whose mount does not answer in time is left out as no launcher.
    platform::FileWork::gather<platform::LauncherFile>(
        paths, lookMs, &store,
        [paths, applicationFolders, context = &store](auto answered) {
            platform::FileWork::shared().readLaunchers(paths, applicationFolders, context,
                                                       std::move(answered));
        },
        [store = &store, dropped, urls, index, refused](const QHash<QString, platform::LauncherFile>& read) {
            QList<QUrl> trusted;
            QList<RefusedLauncher> left;
            for (const QUrl& url : dropped) {
                // A launcher that gather got no answer for is absent from `read` and is judged by
                // a default-constructed LauncherFile's trust.
                const platform::LauncherTrust trust = read.value(url.toLocalFile()).trust;
                if (trust == platform::LauncherTrust::trusted)
                    trusted.append(url);
                else
                    left.append({url.toLocalFile(), trust});
            }
            // Apps are pinned before folders are added, and addFolders() always receives the full
            // `urls` list, not just the non-apps.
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
