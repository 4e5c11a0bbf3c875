#include "app/AppDelegate.h"

#include "app/CoalescedLoop.h"
#include "app/SystemDock.h"
#include "dock/drag/DockDragController.h"
#include "dock/icons/IconCache.h"
#include "dock/popovers/FilePopovers.h"
#include "dock/popovers/ItemOptionsServices.h"
#include "dock/popovers/ItemOptionsView.h"
#include "dock/previews/WindowPreviewController.h"
#include "dock/view/DockEntryController.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/DockView.h"
#include "dock/view/DockWindowController.h"
#include "dock/view/TileActions.h"
#include "model/DockStore.h"
#include "platform/files/Defaults.h"
#include "platform/Desktops.h"
#include "platform/FilePanels.h"
#include "platform/linux/qt/QtFilePanels.h"
#include "platform/linux/themes/CanberraSounds.h"
#include "platform/linux/themes/IconThemeSetup.h"
#include "platform/linux/x11/XcbDesktops.h"
#include "system/DesktopScriptRunner.h"
#include "system/LaunchAnimator.h"
#include "widgets/tiles/WidgetTileFactory.h"

#include <QEvent>
#include <QTimer>

namespace orvik {

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
    , m_ownBackends(true)
{
    m_services.services = SharedServices::system();
}

AppDelegate::AppDelegate(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{}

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
    if (m_ownBackends)
        installPlatformBackends();

    // 1. Loads (or, at the very first start, creates) everything the dock keeps.
    if (!m_services.store) {
        m_services.store = &DockStore::shared();
        m_services.store->setBeep([] { platform::CanberraSounds::shared().beep(); });
    }
    if (!m_services.defaults)
        m_services.defaults = &platform::Defaults::shared();
    if (!m_services.desktops)
        m_services.desktops = &platform::Desktops::shared();
    DockStore& store = *m_services.store;

    // The system Dock's settings to give back if the GUI thread is ever stuck at a termination
    // signal, kept in step with every change of them.
    if (m_lastResortKeeper) {
        connect(
            m_services.defaults, &platform::Defaults::changed, this,
            [this](const QString& domain, const QString& key) {
                if (domain == DesktopScriptRunner::systemDockDomain ||
                    (domain == platform::Defaults::appDomain && key.startsWith(QLatin1String("systemDock."))))
                    keepLastResort();
            });
        keepLastResort();
    }

    // 2. and 3. The dock on its display, tucked when auto-hide is on, shown without taking focus.
    if (m_services.showDock)
        m_services.showDock();
    else
        showDock();

    // 4. Hiding the system Dock waits until start-up is over and the loops are armed. A system
    // Dock that an earlier run hid and could not give back (it was killed) is given back then too,
    // unless it is to stay hidden.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_terminated)
                return;
            SystemDock& systemDock = m_services.systemDock ? *m_services.systemDock : SystemDock::shared();
            if (m_services.store->settings().hideSystemDock)
                systemDock.hide();
            else
                systemDock.restore(false);
        },
        Qt::QueuedConnection);

    // 5. The settings loop: any change of the settings brings the system Dock in step.
    m_settingsLoop = new CoalescedLoop([this] { syncSystemDock(); }, this);
    m_settingsLoop->observe(&store, &DockStore::settingsChanged);

    // 6. The shared services, created in their order.
    if (m_services.services.create)
        m_services.services.create();

    // 7. The dock loop: any change of the items or settings makes every service look again.
    m_dockLoop = new CoalescedLoop(
        [this] {
            if (m_services.services.refresh)
                m_services.services.refresh();
        },
        this);
    m_dockLoop->observe(&store, &DockStore::itemsChanged);
    m_dockLoop->observe(&store, &DockStore::settingsChanged);

    // 8. A change of the active desktop may switch the profile.
    connect(m_services.desktops, &platform::Desktops::currentDesktopChanged, this,
            &AppDelegate::handleSpaceChange);

    // 9. Whatever waits for the dock to be on screen: after its first paint, or after a second
    // for a dock that is not drawn (a display that never exposes it, a dock made elsewhere).
    if (m_dock)
        m_dock->view().installEventFilter(this);
    constexpr int unpaintedDockMs = 1000;
    QTimer::singleShot(m_dock ? unpaintedDockMs : 0, this, &AppDelegate::announceDockOnScreen);
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && m_dock && watched == &m_dock->view()) {
        watched->removeEventFilter(this);
        // Queued, so the frame being painted reaches the display first.
        QMetaObject::invokeMethod(this, &AppDelegate::announceDockOnScreen, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void AppDelegate::announceDockOnScreen()
{
    if (m_dockOnScreen || m_terminated)
        return;
    m_dockOnScreen = true;
    if (m_dock)
        m_dock->view().removeEventFilter(this);
    emit dockOnScreen();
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

void AppDelegate::showDock()
{
    DockStore& store = *m_services.store;
    m_windowPreviews = std::make_unique<WindowPreviewController>(store);
    m_dock = std::make_unique<DockWindowController>(store);
    m_dock->attachWindowPreviews(*m_windowPreviews);
    IconCache::shared(); // empties itself whenever the store's custom icons or icon pack change
    auto tiles = DockEntryView::createShared();
    DockEntryView& tileView = *tiles;
    tileView.setWidgetPainterFactory(WidgetTileFactory::shared().painterFactory());
    m_dock->view().setTilePainter(std::move(tiles));
    // Owned by the view: taps, the options popover and drops onto tiles.
    auto* tileController = new DockEntryController(m_dock->view(), tileView, store, LaunchAnimator::shared(),
                                                   TileActions::shared(), &m_dock->view());
    DockDragController::install(m_dock->view(), store, *tileController);
    tileController->setPopoverFactory(ItemOptionsView::popoverFactory(ItemOptionsServices::shared()));
    tileController->setFilePopoverFactory(&FilePopovers::make);
    m_dock->showPanel();
}

void AppDelegate::syncSystemDock()
{
    if (m_terminated)
        return;
    SystemDock& systemDock = m_services.systemDock ? *m_services.systemDock : SystemDock::shared();
    const bool hide = m_services.store->settings().hideSystemDock;
    const bool saved = systemDock.isSaved();
    if (hide && !saved)
        systemDock.hide();
    else if (!hide && saved)
        systemDock.restore(false);
}

void AppDelegate::keepLastResort()
{
    const platform::Defaults& defaults = *m_services.defaults;
    std::optional<QByteArray> bytes = SystemDock::restoredDomainFile(defaults);
    // Once given back, the domain as it is now is what the termination routine leaves.
    if (!bytes && m_lastResortKept)
        bytes = defaults.fileContents(DesktopScriptRunner::systemDockDomain);
    if (!bytes)
        return;
    m_lastResortKept = true;
    m_lastResortKeeper(defaults.filePath(DesktopScriptRunner::systemDockDomain), *bytes);
}

void AppDelegate::handleSpaceChange()
{
    const std::uint64_t id = m_services.store->currentSpaceIDOrZero();
    if (id != 0)
        m_services.store->switchProfile(id);
}

void AppDelegate::terminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    bool systemDockHidden = false;
    if (m_services.systemDock || m_services.store) {
        SystemDock& systemDock = m_services.systemDock ? *m_services.systemDock : SystemDock::shared();
        systemDockHidden = systemDock.isSaved();
        systemDock.restore(true);
    }
    if (m_services.defaults) {
        m_ending.savedEverything = m_services.defaults->flushBeforeExit();
        m_ending.systemDockGivenBack = systemDockHidden && !m_services.defaults->hasUnsavedChanges(
                                                               DesktopScriptRunner::systemDockDomain);
    }
    m_ending.systemDockWasHidden = systemDockHidden;
}

void AppDelegate::openSettings()
{
    if (m_settingsOpener)
        m_settingsOpener();
}

} // namespace orvik
