/*
 * Fills an ItemOptionsServices with the process-wide singletons for every observed object. It
 * wraps the launcher, file manager and Trash operations as lambdas that look those singletons up
 * only when called. The struct therefore carries no reference to any popover and can be copied
 * freely into actions that run after it closes.
 */
#include "dock/popovers/ItemOptionsServices.h"

#include "dock/icons/IconCache.h"
#include "dock/view/DockEntryView.h"
#include "model/DockStore.h"
#include "platform/files/Defaults.h"
#include "platform/FilePanels.h"
#include "platform/linux/dbus/FileManagerWindow.h"
#include "system/AppLauncher.h"
#include "system/RunningAppsMonitor.h"
#include "widgets/PomodoroTimer.h"
#include "widgets/ShelfStore.h"
#include "widgets/TrashMonitor.h"

#include <QUrl>

namespace orvik {

ItemOptionsServices ItemOptionsServices::shared()
{
    ItemOptionsServices services;
    services.store = &DockStore::shared();
    services.defaults = &platform::Defaults::shared();
    services.icons = &IconCache::shared();
    services.filePanels = &platform::FilePanels::shared();
    services.running = &RunningAppsMonitor::shared();
    services.shelf = &ShelfStore::shared();
    services.pomodoro = &PomodoroTimer::shared();
    services.trash = &TrashMonitor::shared();
    services.launch = [](const QString& path) { AppLauncher::shared().launch(path); };
    services.performWidgetAction = [](WidgetKind kind) { AppLauncher::shared().performWidgetAction(kind); };
    // Reveal asks the file manager's window interface to show just this one file, given as a local
    // file URL.
    services.reveal = [](const QString& path) { platform::FileManagerWindow::showItems({QUrl::fromLocalFile(path)}); };
    services.openFolder = [](const QString& path) {
        // The folder reaches the launcher as a fully percent-encoded file URL string, so spaces
        // and other special characters in the path stay intact.
        AppLauncher::shared().openURLString(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    };
    services.openTrash = [] { DockEntryView::openTrash(); };
    services.emptyTrash = [] { TrashMonitor::shared().emptyTrash(); };
    return services;
}

} // namespace orvik
