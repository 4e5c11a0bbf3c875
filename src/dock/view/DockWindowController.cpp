#include "dock/view/DockWindowController.h"

#include "animation/AnimationDriver.h"
#include "dock/panel/DockActivity.h"
#include "dock/panel/DockPanel.h"
#include "dock/panel/DockPlacement.h"
#include "dock/panel/DockPointer.h"
#include "dock/panel/PopoverWindow.h"
#include "dock/previews/WindowPreviewController.h"
#include "dock/view/DockLayout.h"
#include "dock/view/DockView.h"
#include "model/DockGeometry.h"
#include "model/DockStore.h"
#include "platform/Clock.h"
#include "platform/PanelWindows.h"
#include "platform/PointerMotion.h"
#include "platform/linux/x11/XcbPanelWindows.h"
#include "platform/linux/x11/XcbPointer.h"
#include "system/RunningAppsMonitor.h"

#include <QApplication>
#include <QCursor>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace orvik {

namespace {

QPointer<DockWindowController>& currentController()
{
    static QPointer<DockWindowController> controller;
    return controller;
}

DockWindowController::Services systemServices(DockStore& store)
{
    DockWindowController::Services services;
    services.store = &store;
    services.running = &RunningAppsMonitor::shared();
    services.clock = &platform::Clock::system();
    services.panelWindows = &platform::XcbPanelWindows::shared();
    services.pointer = &DockPointer::shared();
    services.animations = &AnimationDriver::shared();
    services.cursorPosition = [] { return platform::XcbPointer::shared().position(); };
    services.motion = &platform::XcbPointer::shared();
    return services;
}

int lerp(int from, int to, double progress)
{
    return static_cast<int>(std::lround(from + (to - from) * progress));
}

// Whether `point` (global) lies on one of the tile popovers on the screen: the pointer there is
// the popover's, not the tiles' under it.
bool isOnOpenPopover(const QPointF& point)
{
    if (DockActivity::openPopoverCount() < 1)
        return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [&](const QWidget* window) {
        const auto* popover = qobject_cast<const PopoverWindow*>(window);
        return popover && popover->isVisible() && !popover->isSetAside() &&
               QRectF(popover->geometry()).contains(point);
    });
}

} // namespace

DockWindowController::DockWindowController(DockStore& store, QObject* parent)
    : DockWindowController(systemServices(store), parent)
{}

DockWindowController::DockWindowController(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    Q_ASSERT(m_services.store && m_services.clock && m_services.pointer && m_services.animations);
    if (!m_services.screens) {
        m_ownedScreens = std::make_unique<DockScreens>();
        m_services.screens = m_ownedScreens.get();
    }
    if (!m_services.panelWindows)
        m_services.panelWindows = &platform::XcbPanelWindows::shared();

    m_panel = new DockPanel();
    m_panel->setWindowTitle(QStringLiteral("Orvik Dock"));
    m_view = new DockView(*m_services.store, m_services.running, false, *m_services.pointer,
                          *m_services.animations);
    m_panel->setContent(m_view);
    m_panel->prepareAsDock(*m_services.panelWindows);
    // The band that takes the pointer spans the panel, whatever size the window manager gives it.
    connect(m_panel, &DockPanel::resized, this, &DockWindowController::updateInputRegion);

    currentController() = this;
    reloadScreens();

    // A display plugged in, removed or resized.
    connect(m_services.screens, &DockScreens::changed, this, [this] {
        reloadScreens();
        scheduleReframe(false);
    });
    // Exactly the items, the settings and the running apps re-frame the panel.
    connect(m_services.store, &DockStore::itemsChanged, this, [this] { scheduleReframe(true); });
    connect(m_services.store, &DockStore::settingsChanged, this, [this] { scheduleReframe(true); });
    if (m_services.running) {
        connect(m_services.running, &RunningAppsMonitor::regularAppPathsChanged, this,
                [this] { scheduleReframe(true); });
    }

    wake();
}

DockWindowController::~DockWindowController()
{
    if (m_services.motion)
        m_services.motion->cancelMotionNotification();
    m_services.animations->stop(this);
    m_services.animations->stop(&m_tickSource);
    delete m_panel;
}

void DockWindowController::attachWindowPreviews(WindowPreviewController& previews)
{
    // The dock stays revealed while the previews show (a hold of the tick); a change of that
    // hold is looked at by a tick of its own, queued, as it may come from inside a tick.
    setWindowPreviewHooks({[&previews] { return previews.isVisible(); }, [&previews] { previews.hide(); }});
    connect(
        &previews, &WindowPreviewController::isVisibleChanged, this,
        [this] {
            if (current() == this)
                tick();
        },
        Qt::QueuedConnection);
    view().setWindowPreviewHooks(
        {[&previews](const QString& path, const QRect& tile) { previews.hover(path, tile); },
         [&previews] {
             previews.cancelShow();
             previews.scheduleHide();
         }});
}

DockWindowController* DockWindowController::current()
{
    return currentController().data();
}

void DockWindowController::setTucked(bool tucked)
{
    m_isTucked = tucked;
    wake();
}

void DockWindowController::wake()
{
    if (m_ticking)
        return;
    if (m_services.motion)
        m_services.motion->cancelMotionNotification();
    m_ticking = true;
    // A step of the frames that draw the dock: the tick and the frame it moves share one wake-up.
    m_services.animations->run(&m_tickSource, [this](qint64) {
        if (current() == this)
            tick();
        return m_ticking;
    });
}

qint64 DockWindowController::nowMs() const
{
    return m_services.clock->monotonicMs();
}

QStringList DockWindowController::runningPaths() const
{
    return m_services.running ? m_services.running->regularAppPaths() : QStringList();
}

// --- Placement -------------------------------------------------------------------------------

void DockWindowController::reloadScreens()
{
    m_screens = m_services.screens->screens();
}

std::optional<QString> DockWindowController::displayID(const DockScreen& screen)
{
    if (screen.name.isEmpty())
        return std::nullopt;
    return screen.name;
}

std::optional<DockScreen> DockWindowController::targetScreen() const
{
    const DockSettings& settings = m_services.store->settings();
    const int index = DockPlacement::targetScreenIndex(m_screens, settings.screenMode, settings.screenName,
                                                       m_followDisplayID);
    if (index < 0)
        return std::nullopt;
    return m_screens[index];
}

std::optional<QRect> DockWindowController::frame(bool tucked) const
{
    const std::optional<DockScreen> screen = targetScreen();
    if (!screen)
        return std::nullopt;
    // The view shrinks its tiles when they would not fit along this display's edge; the panel
    // is sized for the row as the view draws it.
    const DockPosition position = m_services.store->settings().position;
    m_view->setEdgeLength(DockPlacement::edgeLength(*screen, position));
    // A window manager that makes the dock one of its bars keeps other windows out of all of
    // its window and never moves it: the window is as deep as the dock at rest, with no room
    // to magnify, and stays.
    const bool bar = dockRule() == platform::PanelWindows::DockRule::bar;
    m_view->setMagnificationAllowed(!bar);
    const DockSettings& settings = m_view->settings();
    const bool vertical = DockLayout::isVertical(position);
    const QList<DockEntry>& entries = m_view->entries();
    QSizeF size = DockGeometry::windowSize(entries, settings, vertical);
    const double thickness = DockGeometry::maxThickness(entries, settings, vertical);
    if (bar)
        size = DockPlacement::atRest(size, position, DockPlacement::restDepth(settings, thickness));
    const double distance = DockPlacement::tuckDistance(settings, thickness);
    return DockPlacement::windowGeometry(
        DockPlacement::panelFrame(*screen, size, position, distance, tucked && !bar));
}

platform::PanelWindows::DockRule DockWindowController::dockRule() const
{
    return m_services.panelWindows->dockRule();
}

bool DockWindowController::autoHides() const
{
    return m_services.store->settings().autoHide && dockRule() != platform::PanelWindows::DockRule::bar;
}

void DockWindowController::updateKeptRoom()
{
    QWindow* window = m_panel->windowHandle();
    if (!window || dockRule() != platform::PanelWindows::DockRule::panel)
        return;
    // The dock at rest keeps its band while it stays shown; an auto-hidden one keeps none, as
    // it comes and goes over the windows.
    const DockSettings& settings = m_view->settings();
    const DockPosition position = settings.position;
    const std::optional<QRect> shown = frame(false);
    QRect band;
    if (shown && !m_isTucked && !autoHides()) {
        const double thickness =
            DockGeometry::maxThickness(m_view->entries(), settings, DockLayout::isVertical(position));
        band = DockPlacement::restBand(*shown, position, DockPlacement::restDepth(settings, thickness));
    }
    m_services.panelWindows->setKeptRoom(*window, DockPlacement::edge(position), band);
}

bool DockWindowController::isMouseAtDockEdge(const DockScreen& screen, const QPointF& point) const
{
    return DockPlacement::isMouseAtDockEdge(screen, point, m_services.store->settings().position);
}

QList<QRect> DockWindowController::inputRegion() const
{
    if (m_isTucked)
        return {};
    const DockSettings& settings = m_view->settings();
    const bool vertical = DockLayout::isVertical(settings.position);
    const double depth =
        DockLayout::pointerBandDepth(settings, DockGeometry::maxThickness(m_view->entries(), settings, vertical));
    return {DockPlacement::restBand(QRect(QPoint(0, 0), m_panel->size()), settings.position, depth)};
}

void DockWindowController::updateInputRegion()
{
    QWindow* window = m_panel->windowHandle();
    const QList<QRect> region = inputRegion();
    // A re-frame and the resize it causes ask for the same region once.
    if (window && (region != m_sentInputRegion || window != m_sentInputWindow)) {
        m_services.panelWindows->setInputRegion(*window, region);
        m_sentInputRegion = region;
        m_sentInputWindow = window;
    }
    updateKeptRoom();
}

// --- Start-up and re-framing -----------------------------------------------------------------

void DockWindowController::showPanel()
{
    m_isTucked = autoHides();
    if (const auto target = frame(m_isTucked))
        setFrameNow(*target);
    // Before the window manager first sees the window: one that keeps room for a dock window
    // by its strut reads the strut as it takes the window in.
    updateKeptRoom();
    m_panel->show();
    updateInputRegion();
    wake();
}

void DockWindowController::screenParametersChanged()
{
    if (const auto target = frame(m_isTucked))
        setFrameNow(*target);
    updateInputRegion();
    // The dock may have moved under a resting pointer.
    wake();
}

void DockWindowController::scheduleReframe(bool modelChanged)
{
    wake();
    m_reframeForModel = m_reframeForModel || modelChanged;
    if (m_reframePending)
        return;
    m_reframePending = true;
    // A store edit may change the items twice in a row (a move takes the item out, then puts it
    // back); one re-frame on the next turn sees only the final state.
    QMetaObject::invokeMethod(this, &DockWindowController::reframe, Qt::QueuedConnection);
}

void DockWindowController::reframe()
{
    m_reframePending = false;
    const bool forModel = std::exchange(m_reframeForModel, false);
    if (current() != this)
        return;
    if (forModel && !autoHides())
        m_isTucked = false;
    screenParametersChanged();
}

// --- Frame animations ------------------------------------------------------------------------

void DockWindowController::setFrameNow(const QRect& frame)
{
    // A frame set outright ends a glide in progress; its follow-up still runs, so a display
    // switch is never left half done.
    std::function<void()> completion;
    if (m_frameAnimation) {
        completion = std::move(m_frameAnimation->completion);
        m_frameAnimation.reset();
        m_services.animations->stop(this);
    }
    m_panel->placeAt(frame);
    if (completion)
        completion();
}

void DockWindowController::runFrameAnimation(const QRect& target, const TimingCurve& curve, double seconds,
                                             std::function<void()> completion)
{
    m_frameAnimation =
        FrameAnimation{m_panel->geometry(), target, curve, seconds, nowMs(), std::move(completion)};
    if (seconds <= 0) {
        stepFrameAnimation(nowMs());
        return;
    }
    m_services.animations->run(this, [this](qint64 now) { return stepFrameAnimation(now); });
}

bool DockWindowController::stepFrameAnimation(qint64 now)
{
    if (!m_frameAnimation)
        return false;
    const FrameAnimation& animation = *m_frameAnimation;
    const double elapsed = (now - animation.startMs) / 1000.0;
    if (animation.seconds <= 0 || elapsed >= animation.seconds) {
        std::function<void()> completion = std::move(m_frameAnimation->completion);
        const QRect target = animation.to;
        m_frameAnimation.reset();
        m_panel->placeAt(target);
        if (completion)
            completion();
        return m_frameAnimation.has_value();
    }
    const double progress = animation.curve.value(elapsed / animation.seconds);
    const QRect& a = animation.from;
    const QRect& b = animation.to;
    m_panel->placeAt(QRect(lerp(a.x(), b.x(), progress), lerp(a.y(), b.y(), progress),
                           lerp(a.width(), b.width(), progress), lerp(a.height(), b.height(), progress)));
    return true;
}

void DockWindowController::animateFrame(const QRect& target)
{
    runFrameAnimation(target, TimingCurve::easeInEaseOut(), 0.22, {});
}

void DockWindowController::switchToScreen(const QString& displayID)
{
    m_isSwitchingScreen = true;
    if (m_windowPreviewHooks.hide)
        m_windowPreviewHooks.hide();
    emit screenSwitchStarted();
    const auto out = frame(true);
    const double outSeconds = m_isTucked ? 0.01 : 0.16;
    auto arrive = [this, displayID] {
        if (current() != this)
            return;
        m_followDisplayID = displayID;
        if (const auto tucked = frame(true))
            m_panel->placeAt(*tucked);
        m_isTucked = false;
        m_leftAt.reset();
        updateInputRegion();
        const auto shown = frame(false);
        if (!shown) {
            m_isSwitchingScreen = false;
            return;
        }
        runFrameAnimation(*shown, TimingCurve::snappy(), 0.26, [this] {
            if (current() == this)
                m_isSwitchingScreen = false;
        });
    };
    if (!out) {
        arrive();
        return;
    }
    runFrameAnimation(*out, TimingCurve::easeIn(), outSeconds, std::move(arrive));
}

// --- The tick --------------------------------------------------------------------------------

DockWindowController::HoldReasons DockWindowController::currentHoldReasons(const QRectF& panelFrame,
                                                                           const QPointF& point) const
{
    HoldReasons reasons;
    if (DockActivity::openPopoverCount() >= 1)
        reasons |= HoldReason::popoverOpen;
    if (DockActivity::isDockDragActive())
        reasons |= HoldReason::dragActive;
    if (m_windowPreviewHooks.isVisible && m_windowPreviewHooks.isVisible())
        reasons |= HoldReason::windowPreviewVisible;
    const QRectF near =
        panelFrame.adjusted(-nearPanelMargin, -nearPanelMargin, nearPanelMargin, nearPanelMargin);
    if (DockPlacement::contains(near, point))
        reasons |= HoldReason::pointerNear;
    return reasons;
}

bool DockWindowController::canRest() const
{
    if (!m_services.motion || !m_services.motion->canReportMotion())
        return false;
    // Waits that end by time alone, and the glide of the panel.
    if (m_edgeEnteredAt || m_leftAt || m_switchCandidate || m_isSwitchingScreen || m_frameAnimation)
        return false;
    // Holds that end without the pointer moving (a popover closed with the keyboard, a drag or a
    // preview ending): the step after their end starts the leave wait.
    if (DockActivity::openPopoverCount() >= 1 || DockActivity::isDockDragActive() ||
        (m_windowPreviewHooks.isVisible && m_windowPreviewHooks.isVisible()))
        return false;
    return true;
}

void DockWindowController::tick()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!m_services.cursorPosition)
        return;
    const QPointF p = m_services.cursorPosition();
    const QRect geometry = m_panel->geometry();
    const TickInputs inputs{p, geometry, m_panel->isVisible(), m_isTucked};
    const bool unchanged = m_lastTickInputs == inputs;
    m_lastTickInputs = inputs;
    runTick(p, geometry);
    // A step whose inputs equal the last step's changed nothing, and neither will the next one.
    if (unchanged && m_ticking && canRest()) {
        m_ticking = false;
        m_services.motion->notifyOnNextMotion([this] {
            if (current() == this)
                wake();
        });
    }
}

void DockWindowController::runTick(const QPointF& p, const QRectF& panelFrame)
{
    const DockSettings& settings = m_services.store->settings();

    // Pointer feed: only over the shown panel, in the panel's own coordinates, and not where a
    // tile's popover lies over the panel.
    if (m_panel->isVisible() && !m_isTucked && !m_isSwitchingScreen &&
        DockPlacement::contains(panelFrame, p) && !isOnOpenPopover(p))
        m_services.pointer->update(p - panelFrame.topLeft());
    else
        m_services.pointer->update(std::nullopt);

    // Display following: the pointer resting at another display's dock edge moves the dock.
    if (settings.screenMode == DockScreenMode::followMouse && !m_isSwitchingScreen &&
        !DockActivity::isDockDragActive()) {
        const std::optional<DockScreen> target = targetScreen();
        const std::optional<QString> current = target ? displayID(*target) : std::nullopt;
        const DockScreen* under = nullptr;
        for (const DockScreen& screen : std::as_const(m_screens)) {
            if (DockPlacement::contains(screen.frame, p)) {
                under = &screen;
                break;
            }
        }
        const std::optional<QString> candidate = under ? displayID(*under) : std::nullopt;
        if (!candidate || (current && *candidate == *current) || !isMouseAtDockEdge(*under, p)) {
            m_switchCandidate.reset();
            m_switchStartedAt.reset();
        } else if (m_switchCandidate == candidate) {
            if (m_switchStartedAt &&
                m_services.clock->secondsSince(*m_switchStartedAt) >= settings.screenSwitchDelay) {
                m_switchCandidate.reset();
                m_switchStartedAt.reset();
                switchToScreen(*candidate);
                return;
            }
        } else {
            m_switchCandidate = candidate;
            m_switchStartedAt = nowMs();
        }
    }

    // Auto-hide.
    if (m_isSwitchingScreen)
        return;
    if (!autoHides()) {
        m_holdReasons = {};
        if (m_isTucked) {
            m_isTucked = false;
            if (const auto shown = frame(false))
                animateFrame(*shown);
            updateInputRegion();
        }
        return;
    }
    if (m_isTucked) {
        const std::optional<DockScreen> target = targetScreen();
        if (!target || !isMouseAtDockEdge(*target, p)) {
            m_edgeEnteredAt.reset();
            return;
        }
        if (!m_edgeEnteredAt)
            m_edgeEnteredAt = nowMs();
        if (m_services.clock->secondsSince(*m_edgeEnteredAt) >= settings.autoHideDelay) {
            m_isTucked = false;
            m_edgeEnteredAt.reset();
            m_leftAt.reset();
            if (const auto shown = frame(false))
                animateFrame(*shown);
            updateInputRegion();
        }
        return;
    }
    m_holdReasons = currentHoldReasons(panelFrame, p);
    if (m_holdReasons) {
        m_leftAt.reset();
        return;
    }
    if (!m_leftAt)
        m_leftAt = nowMs();
    if (m_services.clock->secondsSince(*m_leftAt) > tuckAfterSeconds) {
        m_isTucked = true;
        m_leftAt.reset();
        updateInputRegion();
        if (const auto tucked = frame(true))
            animateFrame(*tucked);
    }
}

} // namespace orvik
