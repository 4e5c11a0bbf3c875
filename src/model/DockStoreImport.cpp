// The store's import of the system dock's layout.
#include "model/AppResolver.h"
#include "model/DockImport.h"
#include "model/DockStore.h"
#include "platform/files/Defaults.h"

#include <QFileInfo>

namespace orvik {

std::optional<QUrl> DockStore::dockTileURL(const QVariant& tile) {
    return DockImport::dockTileURL(tile);
}

bool DockStore::importFromSystemDock()
{
    platform::Defaults& defaults = *m_services.defaults;
    DockImport::Source source;
    source.persistentApps = defaults.object(DockImport::persistentAppsKey, DockImport::domain);
    source.persistentOthers = defaults.object(DockImport::persistentOthersKey, DockImport::domain);
    // Nothing on this desktop writes the system dock's domain but Orvik's own stand-in; the
    // desktop's own panel or dock keeps its pinned apps as its favourites.
    if (!DockImport::hasItems(source)) {
        source = DockImport::Source();
        source.favoriteApps = m_services.apps->desktopFavorites();
    }
    // Replacing the dock with a source that holds nothing would only throw the dock away.
    if (!DockImport::hasItems(source))
        return false;

    DockImport::Context context;
    context.currentItems = m_items;
    context.iconSize = m_settings.iconSize;
    // The desktop's file manager stands first, as the system file browser does in the
    // system dock.
    const QString fileManager = m_services.apps->defaultAppForType(QStringLiteral("inode/directory"));
    if (!fileManager.isEmpty() && QFileInfo::exists(fileManager))
        context.fileManagerPath = fileManager;
    context.normalizeAppPath = [this](const QString& path) { return normalizedAppPath(path); };

    setItems(DockImport::importedItems(source, context));
    return true;
}

} // namespace orvik
