/*
 * Drives the window-preview panel from the dock's hover calls. hover() starts a numbered show that
 * runs after a delay on the clock. loadThumbs lists the app's previewable windows front-most first
 * and asks for their sizes. captureThumbs keeps the large enough ones and asks for their pictures.
 * finishShow then shows the panel or hides it. Each asynchronous answer carries the generation it
 * was started for, and it is dropped once cancelShow() has bumped m_showGeneration. Hiding is a
 * separate delayed job that the panel's pointer state cancels. The panel and its view are built on
 * the first show and placed with the static panelPosition.
 */
#include "dock/previews/WindowPreviewController.h"

#include "dock/panel/DockPanel.h"
#include "dock/previews/WindowPreviewView.h"
#include "model/DockStore.h"
#include "platform/Clock.h"
#include "platform/WindowCapture.h"
#include "platform/WindowSystem.h"
#include "platform/linux/x11/XcbPanelWindows.h"
#include "platform/linux/x11/XcbWindowCapture.h"
#include "system/RunningAppsMonitor.h"

#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace orvik {

namespace {

// The windows an app shows as its own: main windows and dialogs, not palettes, menus or docks.
bool isPreviewable(const platform::WindowInfo& window)
{
    // An unset type counts as previewable, so windows that declare no type still get a thumbnail.
    switch (window.type) {
    case platform::WindowType::unset:
    case platform::WindowType::normal:
    case platform::WindowType::dialog:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace {

QPointer<WindowPreviewController>& currentPreviewController()
{
    // Holds the last controller constructed; QPointer becomes null once that controller is
    // destroyed.
    static QPointer<WindowPreviewController> controller;
    return controller;
}

WindowPreviewController::Services previewServices(DockStore& store)
{
    WindowPreviewController::Services services;
    services.store = &store;
    services.running = &RunningAppsMonitor::shared();
    // The monitor installs the session's window system when none is.
    services.windows = &platform::WindowSystem::shared();
    services.capture = &platform::XcbWindowCapture::shared();
    services.clock = &platform::Clock::system();
    services.panelWindows = &platform::XcbPanelWindows::shared();
    // Without an application object, the ratio falls back to 1.
    services.devicePixelRatio = qApp ? qApp->devicePixelRatio() : 1.0;
    return services;
}

} // namespace

WindowPreviewController::WindowPreviewController(DockStore& store, QObject* parent)
    : WindowPreviewController(previewServices(store), parent)
{}

WindowPreviewController::WindowPreviewController(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // Store and clock are required; every other service may be null, and the code checks it before
    // use.
    Q_ASSERT(m_services.store && m_services.clock);
    // A zero or negative ratio would make the point sizes in captureThumbs meaningless, so it
    // becomes 1.
    if (m_services.devicePixelRatio <= 0)
        m_services.devicePixelRatio = 1;
    // When no screens are handed in, the controller creates and owns its own DockScreens.
    if (!m_services.screens) {
        m_ownedScreens = std::make_unique<DockScreens>();
        m_services.screens = m_ownedScreens.get();
    }
    // Registers this as the controller that current() returns; a later construction replaces it.
    currentPreviewController() = this;
}

WindowPreviewController::~WindowPreviewController()
{
    // The panel is created without a parent, so the controller deletes it here.
    delete m_panel;
}

WindowPreviewController* WindowPreviewController::current()
{
    return currentPreviewController().data();
}

// --- Pointer on the tiles --------------------------------------------------------------------

void WindowPreviewController::hover(const QString& appPath, const QRect& anchor)
{
    // With previews turned off in settings, hovering does nothing.
    if (!m_services.store->settings().windowPreviews)
        return;
    // Only apps the monitor lists as regular running apps get previews; with no monitor, none do.
    if (!m_services.running || !m_services.running->regularAppPaths().contains(appPath))
        return;
    // The pointer is on a tile again, so a pending hide is dropped.
    cancelHide();
    m_anchor = anchor;
    if (m_isVisible && m_appPath == appPath) {
        // Back on the app that is showing: a switch to another app that is still waiting or
        // loading would put that app's windows over this tile.
        cancelShow();
        positionPanel();
        return;
    }
    // Moving from a shown panel to another app waits 80 ms; a fresh show waits 450 ms.
    startShow(appPath, m_isVisible ? switchDelayMs : showDelayMs);
}

void WindowPreviewController::startShow(const QString& appPath, int delayMs)
{
    // Cancelling first bumps the generation, so the number taken next belongs to this show alone.
    cancelShow();
    const quint64 generation = m_showGeneration;
    m_showPending = true;
    // Single shot. The callback checks the generation again, so a timer from a superseded show
    // loads nothing.
    m_showTimer = m_services.clock->schedule(delayMs, false, [this, appPath, generation] {
        if (generation == m_showGeneration)
            loadThumbs(appPath, generation);
    });
}

void WindowPreviewController::cancelShow()
{
    // Bumping the number makes every measure or capture answer still on its way stale.
    ++m_showGeneration;
    m_showTimer.reset();
    m_showPending = false;
}

void WindowPreviewController::scheduleHide()
{
    cancelHide();
    // When the delay ends with the pointer inside the panel, the panel stays; leaving it later
    // schedules a new hide.
    m_hideWork = m_services.clock->schedule(hideDelayMs, false, [this] {
        m_hideWork.reset();
        if (!m_isMouseInside)
            hide();
    });
}

void WindowPreviewController::cancelHide()
{
    m_hideWork.reset();
}

void WindowPreviewController::hide()
{
    cancelHide();
    if (m_panel)
        m_panel->hide();
    // A panel taken off screen under the pointer gets no leave event; without this the next
    // panel would never hide once the pointer left it.
    m_isMouseInside = false;
    setVisible(false);
}

void WindowPreviewController::setMouseInside(bool inside)
{
    // Entering cancels a pending hide; leaving starts one only while the panel is up.
    m_isMouseInside = inside;
    if (inside)
        cancelHide();
    else if (m_isVisible)
        scheduleHide();
}

void WindowPreviewController::raise(const WindowThumb& thumb)
{
    // The window is raised only when a capture service exists; the panel hides either way.
    if (m_services.capture)
        m_services.capture->raise(thumb.id);
    hide();
}

// --- Loading ---------------------------------------------------------------------------------

void WindowPreviewController::loadThumbs(const QString& appPath, quint64 generation)
{
    // With no monitor, no running app for the path, no window system or no capture service, the
    // thumbnails are emptied, and finishShow then hides the panel.
    const auto app =
        m_services.running ? m_services.running->runningApplicationForPath(appPath) : std::nullopt;
    if (!app || !m_services.windows || !m_services.capture) {
        setThumbs(m_appPath, {});
        finishShow(generation);
        return;
    }

    // Candidates are the windows the app owns that isPreviewable accepts. byId lets them be taken
    // out once, and clientOrder keeps the window system's listing order.
    const QList<std::uint32_t>& owned = app->windows();
    QHash<std::uint32_t, Candidate> byId;
    QList<std::uint32_t> clientOrder;
    for (const platform::WindowInfo& window : m_services.windows->windows()) {
        if (!owned.contains(window.id) || !isPreviewable(window))
            continue;
        byId.insert(window.id, {window.id, window.title, window.pid});
        clientOrder.append(window.id);
    }
    // Front-most first; a window the stacking list doesn't hold yet goes last.
    QList<Candidate> candidates;
    // take moves a candidate out of byId, so an id met twice is appended only once.
    const auto take = [&byId, &candidates](std::uint32_t id) {
        if (const auto found = byId.find(id); found != byId.end()) {
            candidates.append(*found);
            byId.erase(found);
        }
    };
    const QList<std::uint32_t> stacking = m_services.windows->stackingOrder();
    // The stacking list is walked from its end, so its last entry comes first; ids it lacks follow
    // in clientOrder.
    for (auto it = stacking.crbegin(); it != stacking.crend(); ++it)
        take(*it);
    for (std::uint32_t id : std::as_const(clientOrder))
        take(id);

    QList<std::uint32_t> ids;
    for (const Candidate& candidate : std::as_const(candidates))
        ids.append(candidate.id);
    // Sizes arrive later; the callback ignores them if the show was cancelled or replaced
    // meanwhile.
    m_services.capture->measure(ids, this,
                                [this, appPath, generation, candidates](const QList<QSize>& sizes) {
                                    if (generation == m_showGeneration)
                                        captureThumbs(appPath, generation, candidates, sizes);
                                });
}

void WindowPreviewController::captureThumbs(const QString& appPath, quint64 generation,
                                            const QList<Candidate>& candidates, const QList<QSize>& sizes)
{
    QList<Candidate> kept;
    QList<platform::WindowCapture::Request> requests;
    // Stops at six kept windows. A candidate without a matching size gets an empty QSize from
    // value(i) and fails the size test.
    for (qsizetype i = 0; i < candidates.size() && kept.size() < maxThumbs; ++i) {
        // Device pixels become points: at ratio 2, 1600x1000 becomes 800x500.
        const QSizeF frame = QSizeF(sizes.value(i)) / m_services.devicePixelRatio;
        // Both sides must be strictly larger than 80x60 points, so a window exactly 80 points wide
        // is skipped.
        if (!(frame.width() > minWindowWidth && frame.height() > minWindowHeight))
            continue;
        kept.append(candidates[i]);
        requests.append({candidates[i].id, captureSize(frame)});
    }
    // No window is large enough: the list is emptied and finishShow hides the panel.
    if (kept.isEmpty()) {
        setThumbs(appPath, {});
        finishShow(generation);
        return;
    }
    m_services.capture->capture(
        requests, this, [this, appPath, generation, kept](const QList<QImage>& images) {
            // A load that was cancelled or replaced stores nothing: its windows belong to a tile
            // the pointer has left.
            if (generation != m_showGeneration)
                return;
            QList<WindowThumb> thumbs;
            // Pictures pair with windows by index; a missing image stays null and the view draws a
            // placeholder.
            for (qsizetype i = 0; i < kept.size(); ++i)
                thumbs.append({kept[i].id, kept[i].title, images.value(i), kept[i].pid});
            setThumbs(appPath, thumbs);
            finishShow(generation);
        });
}

void WindowPreviewController::finishShow(quint64 generation)
{
    // A stale finish changes nothing.
    if (generation != m_showGeneration)
        return;
    m_showPending = false;
    m_showTimer.reset();
    // An empty list hides the panel; any thumbnail shows it.
    if (m_thumbs.isEmpty())
        hide();
    else
        showPanel();
}

void WindowPreviewController::setThumbs(const std::optional<QString>& appPath,
                                        const QList<WindowThumb>& thumbs)
{
    // appPathChanged fires only on a real change; thumbsChanged fires on every store, even of an
    // identical list.
    if (appPath != m_appPath) {
        m_appPath = appPath;
        emit appPathChanged();
    }
    m_thumbs = thumbs;
    emit thumbsChanged();
}

QSize WindowPreviewController::captureSize(const QSizeF& frame)
{
    // Scales the longer side to 440. An 800x500 frame gives scale 0.55 and 440x275. Flooring the
    // longest side at 1 avoids dividing by zero.
    const double longest = std::max(frame.width(), frame.height());
    const double scale = captureLongestSide / std::max(longest, 1.0);
    // Each side is truncated and kept at least 1: a 2000x1 frame gives 440x1.
    const auto side = [scale](double length) { return std::max(1, int(std::trunc(length * scale))); };
    return {side(frame.width()), side(frame.height())};
}

// --- The panel -------------------------------------------------------------------------------

void WindowPreviewController::setVisible(bool visible)
{
    // Emits only on a change.
    if (m_isVisible == visible)
        return;
    m_isVisible = visible;
    emit isVisibleChanged();
}

void WindowPreviewController::makePanel()
{
    // Built once, on the first show; later shows reuse this panel and view.
    m_panel = new DockPanel();
    m_panel->setWindowTitle(QStringLiteral("Orvik Window Previews"));
    m_view = new WindowPreviewView(*this);
    m_panel->setContent(m_view);
    // Desktop hints are set only when a panel-windows service was given.
    if (m_services.panelWindows)
        m_panel->prepareAsDock(*m_services.panelWindows);
}

void WindowPreviewController::showPanel()
{
    if (!m_panel)
        makePanel();
    // Placed before it is shown, so the panel appears beside the current tile.
    positionPanel();
    m_panel->show();
    // Above the dock panel, which is of the same kind.
    m_panel->raise();
    setVisible(true);
}

void WindowPreviewController::positionPanel()
{
    // There is nothing to place before the first show.
    if (!m_panel || !m_view)
        return;
    const QSize size = m_view->sizeHint();
    const QList<DockScreen> screens =
        m_services.screens ? m_services.screens->screens() : QList<DockScreen>{};
    // The size comes from the view's hint, which grows with the number of thumbnails.
    const QPoint at = panelPosition(m_anchor, size, m_services.store->settings().position, screens);
    m_panel->placeAt(QRect(at, size));
}

QPoint WindowPreviewController::panelPosition(const QRect& anchor, const QSize& size, DockPosition position,
                                              const QList<DockScreen>& screens)
{
    const QRectF tile(anchor);
    const double w = size.width();
    const double h = size.height();
    double x = 0;
    double y = 0;
    switch (position) {
    case DockPosition::bottom:
        // Bottom dock: the panel is centred over the tile, 10 points above it.
        x = tile.center().x() - w / 2;
        y = tile.top() - panelGap - h;
        break;
    case DockPosition::left:
        // Left dock: 10 points right of the tile, centred on it vertically.
        x = tile.right() + panelGap;
        y = tile.center().y() - h / 2;
        break;
    case DockPosition::right:
        // Right dock: 10 points left of the tile, centred on it vertically.
        x = tile.left() - panelGap - w;
        y = tile.center().y() - h / 2;
        break;
    }
    // Only the first screen whose frame meets the tile clamps the position; with no such screen it
    // stays unclamped.
    for (const DockScreen& screen : screens) {
        if (!screen.frame.intersects(tile))
            continue;
        const QRectF& visible = screen.visibleFrame;
        // When the panel is wider (taller) than the frame, its right (top) edge wins.
        x = std::min(std::max(x, visible.left() + screenMargin), visible.right() - w - screenMargin);
        y = std::max(std::min(y, visible.bottom() - h - screenMargin), visible.top() + screenMargin);
        break;
    }
    // Rounded to the nearest whole point.
    return {int(std::lround(x)), int(std::lround(y))};
}

} // namespace orvik
