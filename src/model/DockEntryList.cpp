#include "model/DockEntryList.h"

#include <QSet>

namespace orvik {

namespace {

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
    QSet<QString> taken;
    taken.reserve(items.size() + runningPaths.size());
    for (const DockItem& item : items) {
        if (const DockItem::Kind::App* app = item.kind.asApp())
            taken.insert(app->path);
    }

    QList<DockEntry> block;
    for (const QString& path : runningPaths) {
        if (taken.contains(path))
            continue;
        taken.insert(path);
        if (block.isEmpty())
            block.append(DockEntry{autoSeparatorID, std::nullopt, DockEntry::Content::separator(), 1, 1});
        block.append(
            DockEntry{runningEntryPrefix + path, std::nullopt, DockEntry::Content::app(path, false), 1, 1});
    }
    if (block.isEmpty())
        return entries;

    const qsizetype index = runningBlockIndex(entries);
    QList<DockEntry> result;
    result.reserve(entries.size() + block.size());
    result.append(entries.mid(0, index));
    result.append(block);
    result.append(entries.mid(index));
    return result;
}

} // namespace orvik
