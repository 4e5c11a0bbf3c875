#include "system/FolderCache.h"

#include "model/DockItem.h"
#include "model/DockStore.h"
#include "system/FileMover.h"
#include "system/FolderListing.h"

#include <QMetaObject>

#include <optional>
#include <vector>

namespace orvik {

FolderCache::FolderCache(platform::Clock& clock, FolderSource folders, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_folders(std::move(folders)) {
    m_timer = m_clock.schedule(refreshIntervalMs, true, [this] { refreshAll(); });
    refreshAll();
}

FolderCache::~FolderCache() = default;

QString FolderCache::key(const QString& path, StackSort sort) {
    return path + QLatin1Char('|') + rawValue(sort);
}

void FolderCache::refreshAll() {
    if (!m_folders)
        return;
    const QList<Folder> folders = m_folders();
    for (const Folder& folder : folders)
        reload(folder.path, folder.sort);
}

void FolderCache::reload(const QString& path, StackSort sort) {
    const QString listingKey = key(path, sort);
    Listing fresh = listFolder(path, sort, listingLimit);
    const auto held = m_contents.constFind(listingKey);
    if (held != m_contents.cend() && *held == fresh)
        return;
    m_contents.insert(listingKey, std::move(fresh));
    emit contentsChanged();
}

FolderCache::Listing FolderCache::listing(const QString& path, StackSort sort) {
    const QString listingKey = key(path, sort);
    const auto held = m_contents.constFind(listingKey);
    if (held != m_contents.cend())
        return *held;

    Listing fresh = listFolder(path, sort, listingLimit);
    QMetaObject::invokeMethod(
        this,
        [this, listingKey, fresh] {
            if (m_contents.contains(listingKey))
                return;
            m_contents.insert(listingKey, fresh);
            emit contentsChanged();
        },
        Qt::QueuedConnection);
    return fresh;
}

FolderCache::Listing FolderCache::listFolder(const QString& path, StackSort sort, int limit) {
    const std::optional<std::vector<FolderListing::Entry>> entries = FolderListing::read(path, sort);
    if (!entries)
        return {};
    const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    Listing listing;
    for (const int index : FolderListing::order(*entries, sort, limit))
        listing.append(QUrl::fromLocalFile(prefix + (*entries)[size_t(index)].name));
    return listing;
}

void FolderCache::moveFilesIntoFolder(const QList<QUrl>& urls, const QString& folderPath) {
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            FileMover::moveIntoFolder(url.toLocalFile(), folderPath);
    }
    QMetaObject::invokeMethod(this, &FolderCache::refreshAll, Qt::QueuedConnection);
}

FolderCache& FolderCache::shared() {
    static FolderCache* const cache = new FolderCache(platform::Clock::system(), [] {
        QList<Folder> folders;
        for (const DockItem& item : DockStore::shared().items()) {
            if (const DockItem::Kind::Folder* folder = item.kind.asFolder())
                folders.append({folder->path, folder->sort});
        }
        return folders;
    });
    return *cache;
}

void moveFilesIntoFolder(const QList<QUrl>& urls, const QString& folderPath) {
    FolderCache::shared().moveFilesIntoFolder(urls, folderPath);
}

} // namespace orvik
