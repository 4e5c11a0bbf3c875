#pragma once

#include "model/DockItem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <optional>

namespace orvik {

// Turns the system dock's layout (its "persistent-apps" and "persistent-others" tile lists, as
// read from its preferences domain) into the dock's items.
class DockImport {
public:
    static inline const QString domain = QStringLiteral("com.apple.dock");
    static inline const QString persistentAppsKey = QStringLiteral("persistent-apps");
    static inline const QString persistentOthersKey = QStringLiteral("persistent-others");

    struct Source {
        QVariant persistentApps;   // a list of tile dictionaries; any other shape counts as empty
        QVariant persistentOthers; // the same
        // App paths taken in order after the tiles' apps: the desktop's own favourites, when
        // the system dock's domain holds nothing.
        QStringList favoriteApps;
    };

    struct Context {
        QList<DockItem> currentItems;
        double iconSize = 52;
        // The file manager's app, put first when there is one.
        std::optional<QString> fileManagerPath;
        // Turns an app path into the form the dock keeps (the path that wins for its desktop
        // id); identity when not set.
        std::function<QString(const QString&)> normalizeAppPath;
    };

    // The tile's "tile-data" / "file-data" / "_CFURLString" as a URL; none when a step is
    // missing, of the wrong type, or the text is no URL.
    static std::optional<QUrl> dockTileURL(const QVariant& tile);

    // Whether `source` names anything to import: an app, a spacer or a folder. The file
    // manager, the widgets and the Trash an import adds on its own do not count.
    static bool hasItems(const Source& source);

    // The new items, in order: the file manager, the system dock's apps and spacers, the
    // favourite apps (the file manager, standing first already, not again), then the current
    // widgets (same ids and scales) after a separator when there are any, then the
    // system dock's folders after a separator when there are any or the current dock has a
    // Trash, and the Trash last. Only local files count: a tile naming another scheme is
    // skipped. Every app tile is taken, in order, also one repeating an app taken before.
    static QList<DockItem> importedItems(const Source& source, const Context& context);
};

} // namespace orvik
