#include "app/AppDelegate.h"

#include "dock/DockEntryController.h"
#include "dock/DockEntryView.h"
#include "dock/DockView.h"
#include "dock/DockWindowController.h"
#include "dock/IconCache.h"
#include "dock/TileActions.h"
#include "model/DockStore.h"
#include "platform/Desktops.h"
#include "platform/FilePanels.h"
#include "platform/linux/CanberraSounds.h"
#include "platform/linux/IconThemeSetup.h"
#include "platform/linux/QtFilePanels.h"
#include "platform/linux/XcbDesktops.h"
#include "system/BadgeMonitor.h"
#include "system/FolderCache.h"
#include "system/LaunchAnimator.h"
#include "widgets/TrashMonitor.h"
#include "widgets/tiles/WidgetTileFactory.h"

#include <QGuiApplication>
#include <QTimer>

namespace orvik {

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
{
}

AppDelegate::~AppDelegate()
{
    // The shared façades keep pointing at the backends; unhook them before they go.
    if (m_desktops)
        platform::Desktops::setShared(nullptr);
    if (m_filePanels)
        platform::FilePanels::setShared(nullptr);
}

void AppDelegate::start()
{
    installPlatformBackends();

    // Loads (or, at the very first start, creates) everything the dock keeps.
    DockStore& store = DockStore::shared();
    store.setBeep([] { platform::CanberraSounds::shared().beep(); });

    // The dock on its display, tucked when auto-hide is on, shown without taking focus.
    m_dock = std::make_unique<DockWindowController>(store);
    IconCache::shared(); // empties itself whenever the store's custom icons or icon pack change
    auto tiles = DockEntryView::createShared();
    DockEntryView& tileView = *tiles;
    tileView.setWidgetPainterFactory(WidgetTileFactory::shared().painterFactory());
    m_dock->view().setTilePainter(std::move(tiles));
    // Owned by the view: taps, the options popover and drops onto tiles.
    new DockEntryController(m_dock->view(), tileView, store, LaunchAnimator::shared(), TileActions::shared(),
                            &m_dock->view());
    m_dock->showPanel();

    createSharedServices();

    connect(&store, &DockStore::itemsChanged, this, &AppDelegate::scheduleServiceRefresh);
    connect(&store, &DockStore::settingsChanged, this, &AppDelegate::scheduleServiceRefresh);
    connect(&platform::Desktops::shared(), &platform::Desktops::currentDesktopChanged, this,
            &AppDelegate::onDesktopChanged);
}

void AppDelegate::installPlatformBackends()
{
    // Before the first icon lookup, so every lookup sees the fallback themes.
    platform::ensureIconThemeFallbacks();
    // Desktops can be read only on an X11 display; elsewhere the dock has no desktops.
    if (auto desktops = platform::XcbDesktops::createForSession()) {
        m_desktops = std::move(desktops);
        platform::Desktops::setShared(m_desktops.get());
    }
    m_filePanels = std::make_unique<platform::QtFilePanels>();
    platform::FilePanels::setShared(m_filePanels.get());
}

void AppDelegate::createSharedServices()
{
    // Each creates its own timer and queues its first refresh.
    BadgeMonitor::shared();
    TrashMonitor::shared();
    FolderCache::shared();
}

void AppDelegate::scheduleServiceRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, &AppDelegate::refreshServices);
}

void AppDelegate::refreshServices()
{
    m_refreshQueued = false;
    FolderCache::shared().refreshAll();
    TrashMonitor::shared().check();
}

void AppDelegate::onDesktopChanged()
{
    DockStore& store = DockStore::shared();
    store.switchProfile(store.currentSpaceIDOrZero());
}

} // namespace orvik
