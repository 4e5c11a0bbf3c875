#include "model/DockEntryList.h"

#include <QStringView>

#include <string_view>
#include <unordered_set>

namespace orvik {

namespace {

// A set of paths that only lives for one call. std::hash on the UTF-16 text is several times
// cheaper than Qt's seeded string hash, and the set is rebuilt on every dock rebuild.
struct PathHash {
    std::size_t operator()(QStringView path) const noexcept {
        return std::hash<std::u16string_view>()(
            std::u16string_view(reinterpret_cast<const char16_t*>(path.utf16()), std::size_t(path.size())));
    }
};
using PathSet = std::unordered_set<QStringView, PathHash>;

bool isFolderOrTrash(const DockEntry& entry) {
    return entry.content.asFolder() || entry.content.isTrash();
}

} // namespace

qsizetype runningBlockIndex(const QList<DockEntry>& entries) {
    qsizetype index = entries.size();
    while (index > 0 && isFolderOrTrash(entries.at(index - 1)))
        --index;
    if (index > 0 && index < entries.size() && entries.at(index - 1).content.isSeparator())
        --index;
    return index;
}

QList<DockEntry> dockEntries(const QList<DockItem>& items, bool showRunningApps,
                             const QStringList& runningPaths) {
    QList<DockEntry> entries;
    entries.reserve(items.size() + (showRunningApps ? runningPaths.size() + 1 : 0));
    for (const DockItem& item : items)
        entries.append(DockEntry::fromItem(item));
    if (!showRunningApps || runningPaths.isEmpty())
        return entries;

    // Pinned paths, and later the running paths already given a tile, so that no two tiles
    // ever share an id.
    PathSet taken;
    taken.reserve(std::size_t(items.size() + runningPaths.size()));
    for (const DockItem& item : items) {
        if (const DockItem::Kind::App* app = item.kind.asApp())
            taken.insert(app->path);
    }

    QList<DockEntry> block;
    for (const QString& path : runningPaths) {
        if (!taken.insert(path).second)
            continue;
        if (block.isEmpty())
            block.append(DockEntry{autoSeparatorID, std::nullopt, DockEntry::Content::separator(), 1, 1});
        block.append(
            DockEntry{runningEntryPrefix + path, std::nullopt, DockEntry::Content::app(path, false), 1, 1});
    }
    if (block.isEmpty())
        return entries;

    // Only the folders and the Trash (and their separator) follow the block, so moving
    // them up is cheaper than copying the whole list around it.
    qsizetype index = runningBlockIndex(entries);
    for (DockEntry& entry : block)
        entries.insert(index++, std::move(entry));
    return entries;
}

} // namespace orvik
