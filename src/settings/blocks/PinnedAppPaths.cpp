/*
 * Walks the items in order and keeps only app paths. It stops once `limit` paths are gathered; a
 * negative limit never stops early.
 */
#include "settings/blocks/PinnedAppPaths.h"

namespace orvik {

QStringList pinnedAppPaths(const QList<DockItem>& items, qsizetype limit)
{
    QStringList paths;
    for (const DockItem& item : items) {
        if (limit >= 0 && paths.size() >= limit)
            break;
        if (const DockItem::Kind::App* app = item.kind.asApp())
            paths.append(app->path);
    }
    return paths;
}

} // namespace orvik
