/*
 * Wires the program's SettingsContext to the process-wide shared instances. The preview-dock maker
 * builds a preview-mode DockView with a tile painter, an entry controller, drag handling, and item
 * and file popovers, all bound to the shared store and running-apps monitor. Permissions,
 * loginItem, screenNames and openURL are left null or unset. By the header's rule, that means the
 * session's own services.
 */
#include "settings/blocks/SettingsContext.h"

#include "dock/drag/DockDragController.h"
#include "dock/icons/IconCache.h"
#include "dock/popovers/FilePopovers.h"
#include "dock/popovers/ItemOptionsServices.h"
#include "dock/popovers/ItemOptionsView.h"
#include "dock/view/DockEntryController.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/DockView.h"
#include "dock/view/TileActions.h"
#include "model/DockStore.h"
#include "platform/AppCatalog.h"
#include "platform/FilePanels.h"
#include "platform/files/Defaults.h"
#include "system/AppLauncher.h"
#include "system/LaunchAnimator.h"
#include "system/RunningAppsMonitor.h"
#include "widgets/CalendarMonitor.h"
#include "widgets/PomodoroTimer.h"
#include "widgets/ShelfStore.h"
#include "widgets/TrashMonitor.h"
#include "widgets/WeatherMonitor.h"
#include "widgets/tiles/WidgetTileFactory.h"

namespace orvik {

SettingsContext SettingsContext::system()
{
    SettingsContext context;
    context.store = &DockStore::shared();
    context.defaults = &platform::Defaults::shared();
    context.icons = &IconCache::shared();
    context.filePanels = &platform::FilePanels::shared();
    context.running = &RunningAppsMonitor::shared();
    context.appCatalog = &platform::AppCatalog::shared();
    // Copies the TileActions callback as it stands when system() runs.
    context.refuseLaunchers = TileActions::shared().refuseLaunchers;
    // The lambda captures these raw pointers rather than `context`, so it stays valid after the
    // context is returned by value.
    DockStore* store = context.store;
    RunningAppsMonitor* running = context.running;
    context.makePreviewDock = [store, running](QWidget* parent) {
        auto* view = new DockView(*store, running, true, parent);
        auto tiles = DockEntryView::createShared();
        // The reference is taken before `tiles` is moved into the view, so the controller can
        // still reach the tile view afterwards.
        DockEntryView& tileView = *tiles;
        view->setTilePainter(std::move(tiles));
        // Owned by the view: taps launch, a right click opens the item's options on the store.
        auto* controller = new DockEntryController(*view, tileView, *store, LaunchAnimator::shared(),
                                                   TileActions::shared(), view);
        // Drag handling is installed after the controller exists, because install is handed that
        // controller.
        DockDragController::install(*view, *store, *controller);
        // A copy of the shared services, redirected so the popovers act on this context's store
        // and monitor.
        ItemOptionsServices options = ItemOptionsServices::shared();
        options.store = store;
        options.running = running;
        controller->setPopoverFactory(ItemOptionsView::popoverFactory(options));
        controller->setFilePopoverFactory(&FilePopovers::make);
        return view;
    };
    context.widgets.makeTile = WidgetTileFactory::shared().painterFactory();
    context.widgets.weather = &WeatherMonitor::shared();
    context.widgets.calendar = &CalendarMonitor::shared();
    context.widgets.pomodoro = &PomodoroTimer::shared();
    context.widgets.shelf = &ShelfStore::shared();
    context.widgets.trash = &TrashMonitor::shared();
    // AppLauncher::shared() is looked up on each call, not when the context is built.
    context.widgets.openURLString = [](const QString& url) { AppLauncher::shared().openURLString(url); };
    return context;
}

} // namespace orvik
