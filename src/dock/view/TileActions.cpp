#include "dock/view/TileActions.h"

#include "dock/previews/WindowPreviewController.h"
#include "dock/view/DockEntryView.h"
#include "platform/AppCatalog.h"
#include "system/AppLauncher.h"
#include "system/FolderCache.h"
#include "system/LauncherRefusals.h"
#include "widgets/ShelfStore.h"
#include "widgets/TrashMonitor.h"

namespace orvik {

TileActions TileActions::shared()
{
    TileActions actions;
    actions.hideWindowPreviews = [] {
        if (WindowPreviewController* previews = WindowPreviewController::current()) {
            previews->cancelShow();
            previews->hide();
        }
    };
    actions.launch = [](const QString& path) { AppLauncher::shared().launch(path); };
    actions.openFiles = [](const QList<QUrl>& urls, const QString& path) {
        AppLauncher::shared().openFiles(urls, path);
    };
    actions.performWidgetAction = [](WidgetKind kind) { AppLauncher::shared().performWidgetAction(kind); };
    actions.reloadFolder = [](const QString& path, StackSort sort) {
        FolderCache::shared().reload(path, sort);
    };
    actions.moveFilesIntoFolder = [](const QList<QUrl>& urls, const QString& folder) {
        orvik::moveFilesIntoFolder(urls, folder);
    };
    actions.moveToTrash = [](const QList<QUrl>& urls) { TrashMonitor::shared().moveToTrash(urls); };
    actions.openTrash = [] { DockEntryView::openTrash(); };
    actions.addToShelf = [](const QList<QUrl>& urls) { ShelfStore::shared().add(urls); };
    actions.applicationFolders = [] { return platform::AppCatalog::shared().applicationFolders(); };
    actions.refuseLaunchers = [](const QList<RefusedLauncher>& refused) {
        LauncherRefusals::shared().tell(LauncherRefusals::Act::pin, refused);
    };
    return actions;
}

} // namespace orvik
