/*
 * Keeps, for each folder path and stack sort, the listing of entries that a dock folder's stack
 * shows; listings are fetched in the background by FileWork and fetched again when the folder
 * changes. refreshAll reads the dock's folders, drops watches for folders no longer on the dock
 * and relists each folder. reload merges requests for one path into a single pending listing that
 * starts on the next event-loop turn, and startListing runs it and chains another if more sorts
 * were asked for meanwhile. Change notices relist the affected folders, and a fallback poll covers
 * watches that are only partial. contentsChanged is emitted only when a kept listing differs.
 */
#include "system/FolderCache.h"

#include "model/DockItem.h"
#include "model/DockStore.h"
#include "platform/linux/filework/FileOperations.h"

#include <QMetaObject>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace orvik {

FolderCache::FolderCache(platform::Clock& clock, FolderSource folders, QObject* parent)
    : FolderCache(clock, std::move(folders), nullptr, parent) {}

// Delegates to the shared FileWork; the shorter constructor above passes no kinds, so entries'
// kinds are neither learned nor forgotten.
FolderCache::FolderCache(platform::Clock& clock, FolderSource folders, platform::FileKinds* kinds,
                         QObject* parent)
    : FolderCache(clock, std::move(folders), kinds, platform::FileWork::shared(), parent) {}

FolderCache::FolderCache(platform::Clock& clock, FolderSource folders, platform::FileKinds* kinds,
                         platform::FileWork& work, QObject* parent)
    : QObject(parent)
    , m_folders(std::move(folders))
    , m_kinds(kinds)
    , m_work(work)
    , m_changes(clock, [this](const QSet<QString>& watched) { changed(watched); })
    , m_poll(clock, fallbackIntervalMs, [this] { refreshAll(); }) {
    // The first refresh runs here, but its listings start only on the next event-loop turn, since
    // reload queues them.
    refreshAll();
}

FolderCache::~FolderCache() = default;

QString FolderCache::key(const QString& path, StackSort sort) {
    // The key is the path, a bar, then the sort's raw value, so each sort of one folder is kept
    // apart.
    return path + QLatin1Char('|') + rawValue(sort);
}

void FolderCache::refreshAll() {
    // With no folder source there are no dock folders, so every watch is dropped below.
    m_dockFolders = m_folders ? m_folders() : QList<Folder>();
    followFolders();
    for (const Folder& folder : std::as_const(m_dockFolders))
        reloadShown(folder);
}

void FolderCache::reloadShown(const Folder& folder) {
    reload(folder.path, folder.sort);
    // A stack may show the folder in a sort just chosen, before the dock's items are read again;
    // one listing serves them all.
    for (const StackSort sort : allCases<StackSort>()) {
        // Other sorts are relisted only when already held, i.e. some stack has asked for them.
        if (sort != folder.sort && m_contents.contains(key(folder.path, sort)))
            reload(folder.path, sort);
    }
}

bool FolderCache::isDockFolder(const QString& path) const {
    return std::any_of(m_dockFolders.begin(), m_dockFolders.end(),
                       [&](const Folder& folder) { return folder.path == path; });
}

void FolderCache::followFolders() {
    // Watches of paths that are no longer dock folders are erased; the rest are kept.
    for (auto watch = m_watches.begin(); watch != m_watches.end();) {
        if (isDockFolder(watch.key()))
            ++watch;
        else
            watch = m_watches.erase(watch);
    }
    // The kept watches are merged: the folders they watch fully go to the change watcher, and the
    // partial ones go to the fallback poll.
    platform::FolderWatch::Watches watches;
    for (const platform::FolderWatch::Added& added : std::as_const(m_watches))
        watches.add(added);
    m_changes.keepOnly(watches.folders);
    m_poll.keep(watches.partial);
}

void FolderCache::changed(const QSet<QString>& watched) {
    for (const Folder& folder : std::as_const(m_dockFolders)) {
        const auto watch = m_watches.constFind(folder.path);
        // An empty path among the watched ones means everything may have changed, so every dock
        // folder is relisted.
        if (watched.contains(QString()) ||
            (watch != m_watches.cend() && watched.contains(watch->watched)))
            reloadShown(folder);
    }
}

void FolderCache::reload(const QString& path, StackSort sort) {
    const auto running = m_listings.find(path);
    // A listing of this path already runs or is queued: the sort joins the waiting ones (once) and
    // is served by the listing chained after it.
    if (running != m_listings.end()) {
        if (!running->waiting.contains(sort))
            running->waiting.append(sort);
        return;
    }
    // A new entry starts with nothing running and this one sort waiting.
    m_listings.insert(path, FolderListings{{}, {sort}});
    // Started once this turn is over, so that every sort asked for meanwhile (each stack of the
    // folder) is served by the same listing.
    QMetaObject::invokeMethod(
        this, [this, path] { startListing(path); }, Qt::QueuedConnection);
}

namespace {

platform::FileWork::ListOrder orderOf(StackSort sort) {
    switch (sort) {
    case StackSort::dateAdded:
        return platform::FileWork::ListOrder::dateAdded;
    case StackSort::name:
        return platform::FileWork::ListOrder::name;
    case StackSort::kind:
        return platform::FileWork::ListOrder::kind;
    }
    // Reached only for a value outside the three enum cases.
    return platform::FileWork::ListOrder::dateAdded;
}

QList<platform::FileWork::ListOrder> ordersOf(const QList<StackSort>& sorts) {
    QList<platform::FileWork::ListOrder> orders;
    for (const StackSort sort : sorts)
        orders.append(orderOf(sort));
    return orders;
}

// The entries named in `names`, as file URLs in `folder`.
FolderCache::Listing listingOf(const QString& folder, const QStringList& names) {
    // Makes exactly one slash: both "/a" and "/a/" with the name "x" give "/a/x".
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    FolderCache::Listing listing;
    listing.reserve(names.size());
    for (const QString& name : names)
        listing.append(QUrl::fromLocalFile(prefix + name));
    return listing;
}

} // namespace

void FolderCache::startListing(const QString& path) {
    FolderListings& listings = m_listings[path];
    // Moves the waiting sorts into running and leaves waiting empty, so sorts asked for during
    // this listing start the next one.
    listings.running = std::exchange(listings.waiting, {});
    const QList<StackSort> sorts = listings.running;
    ++m_listingCount;
    // The kinds of entries are asked for only when there is a FileKinds to learn them.
    m_work.list(path, ordersOf(sorts), listingLimit, m_kinds != nullptr, m_changes.registrar(), this,
                [this, path, sorts](platform::FileWork::Listed listed) {
                    // The watch is kept only if the path is still a dock folder when the listing
                    // ends; a path that left the dock meanwhile is not watched again.
                    if (isDockFolder(path)) {
                        m_watches.insert(path, listed.watch);
                        followFolders();
                    }
                    // Before the listings, so that the views they wake find what the entries are.
                    if (m_kinds)
                        m_kinds->learn(listed.kinds);
                    const QSet<QUrl> shownBefore = shownEntries(path);
                    // The i-th listing answers the i-th sort; value(i) gives an empty list when
                    // fewer came back.
                    for (qsizetype i = 0; i < sorts.size(); ++i)
                        keep(key(path, sorts[i]), listingOf(path, listed.listings.value(i)));
                    // Entries shown in some sort before but in none now are gone: if "x" was
                    // listed before and no listing has it now, its kind is forgotten.
                    forgetGone(shownBefore - shownEntries(path));
                    // If sorts were asked for while this listing ran, the next listing starts at
                    // once; otherwise the path's entry is removed.
                    if (m_listings.value(path).waiting.isEmpty())
                        m_listings.remove(path);
                    else
                        startListing(path);
                });
}

QSet<QUrl> FolderCache::shownEntries(const QString& path) const {
    QSet<QUrl> shown;
    for (const StackSort sort : allCases<StackSort>()) {
        const auto held = m_contents.constFind(key(path, sort));
        if (held != m_contents.cend())
            shown.unite(QSet<QUrl>(held->cbegin(), held->cend()));
    }
    return shown;
}

void FolderCache::forgetGone(const QSet<QUrl>& gone) {
    // Without FileKinds, or with nothing gone, there is nothing to forget.
    if (!m_kinds || gone.isEmpty())
        return;
    QStringList paths;
    paths.reserve(gone.size());
    for (const QUrl& url : gone)
        paths.append(url.toLocalFile());
    m_kinds->forget(paths);
}

void FolderCache::keep(const QString& listingKey, Listing fresh) {
    const auto held = m_contents.constFind(listingKey);
    // An equal listing changes nothing and emits nothing, so readers are woken only by real
    // changes.
    if (held != m_contents.cend() && *held == fresh)
        return;
    m_contents.insert(listingKey, std::move(fresh));
    emit contentsChanged();
}

FolderCache::Listing FolderCache::listing(const QString& path, StackSort sort) {
    const auto held = m_contents.constFind(key(path, sort));
    if (held != m_contents.cend())
        return *held;
    // Asked for once; readers are told when it is kept.
    const auto running = m_listings.constFind(path);
    // A listing starts only when this sort is neither running nor waiting; until it is kept the
    // caller gets an empty listing.
    if (running == m_listings.cend() ||
        (!running->running.contains(sort) && !running->waiting.contains(sort)))
        reload(path, sort);
    return {};
}

FolderCache::Listing FolderCache::listFolder(const QString& path, StackSort sort, int limit) {
    // One sort gives exactly one listing, so constFirst always has an element.
    return listFolder(path, QList<StackSort>{sort}, limit).constFirst();
}

QList<FolderCache::Listing> FolderCache::listFolder(const QString& path, const QList<StackSort>& sorts,
                                                    int limit) {
    // Lists at once on the caller's thread, with no kinds and no watch, reaching only mounts that
    // answer.
    const platform::FileWork::Listed listed = platform::FileOperations::list(
        path, ordersOf(sorts), limit, false, nullptr, platform::FileOperations::Reach::answeringMountsOnly);
    QList<Listing> listings;
    for (qsizetype i = 0; i < sorts.size(); ++i)
        listings.append(listingOf(path, listed.listings.value(i)));
    return listings;
}

void FolderCache::moveFilesIntoFolder(const QList<QUrl>& urls, const QString& folderPath) {
    QStringList paths;
    for (const QUrl& url : urls) {
        // Only local files are moved; any other URL is dropped.
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    // A copy to another file system may take minutes; the folder shows it once it is whole.
    ++m_movesRunning;
    // When the move ends the counter is lowered and every folder is relisted, so the moved files
    // show only once whole.
    m_work.moveIntoFolder(paths, folderPath, this, [this](const QStringList&) {
        --m_movesRunning;
        refreshAll();
    });
}

FolderCache& FolderCache::shared() {
    // Made on first use and never deleted; its source lists the path and sort of each folder item
    // in the dock store.
    static FolderCache* const cache = new FolderCache(
        platform::Clock::system(),
        [] {
            QList<Folder> folders;
            for (const DockItem& item : DockStore::shared().items()) {
                if (const DockItem::Kind::Folder* folder = item.kind.asFolder())
                    folders.append({folder->path, folder->sort});
            }
            return folders;
        },
        &platform::FileKinds::shared());
    return *cache;
}

// Passes the move to the shared cache, so the refresh after it reaches the stacks the dock shows.
void moveFilesIntoFolder(const QList<QUrl>& urls, const QString& folderPath) {
    FolderCache::shared().moveFilesIntoFolder(urls, folderPath);
}

} // namespace orvik
