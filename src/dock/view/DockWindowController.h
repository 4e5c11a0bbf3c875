#pragma once

#include "animation/TimingCurve.h"
#include "dock/panel/DockScreens.h"
#include "platform/PanelWindows.h"

#include <QFlags>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWindow;

namespace orvik {

class AnimationDriver;
class DockPanel;
class DockPointer;
class DockStore;
class DockView;
class RunningAppsMonitor;
class WindowPreviewController;

namespace platform {
class Clock;
class PanelWindows;
class PointerMotion;
} // namespace platform

// Owns the dock panel with its view, decides which display the dock stands on and where, and
// runs the 60 Hz dock tick: it feeds the pointer to the view, reveals and tucks the auto-hidden
// dock, and moves the dock to another display when it follows the pointer. The panel is
// re-framed (without animation, once per turn of the event loop) whenever the items, the
// settings, the running apps or the displays change.
class DockWindowController : public QObject {
    Q_OBJECT

public:
    // What keeps a shown auto-hidden dock from tucking.
    enum class HoldReason {
        popoverOpen = 0x1,          // a tile's popover is open
        dragActive = 0x2,           // a tile is being dragged inside the dock
        windowPreviewVisible = 0x4, // window previews are showing
        pointerNear = 0x8,          // the pointer is within 6 pt of the panel
    };
    Q_DECLARE_FLAGS(HoldReasons, HoldReason)

    // Everything the controller reaches; tests hand in fakes.
    struct Services {
        DockStore* store = nullptr;
        RunningAppsMonitor* running = nullptr; // null: no app counts as running
        platform::Clock* clock = nullptr;
        DockScreens* screens = nullptr;
        platform::PanelWindows* panelWindows = nullptr;
        DockPointer* pointer = nullptr;
        AnimationDriver* animations = nullptr;
        // The pointer in global coordinates.
        std::function<QPointF()> cursorPosition;
        // Wakes the resting tick when the pointer moves; without it the tick never rests.
        platform::PointerMotion* motion = nullptr;
    };

    // Window previews, which live elsewhere: whether they show, and hiding them.
    struct WindowPreviewHooks {
        std::function<bool()> isVisible;
        std::function<void()> hide;
    };

    // The controller of the running application: the shared monitors, the system clock, Qt's
    // displays, the X11 panel hints and the real cursor.
    explicit DockWindowController(DockStore& store, QObject* parent = nullptr);
    explicit DockWindowController(Services services, QObject* parent = nullptr);
    ~DockWindowController() override;

    // The live controller, or null; everything that reaches the controller from outside goes
    // through this and does nothing when it is null.
    static DockWindowController* current();

    DockStore& store() const { return *m_services.store; }
    DockPanel& panel() const { return *m_panel; }
    DockView& view() const { return *m_view; }

    bool isTucked() const { return m_isTucked; }
    void setTucked(bool tucked);
    bool isSwitchingScreen() const { return m_isSwitchingScreen; }
    const std::optional<QString>& followDisplayID() const { return m_followDisplayID; }
    const std::optional<QString>& switchCandidate() const { return m_switchCandidate; }
    // What held the dock open at the last tick that asked.
    HoldReasons holdReasons() const { return m_holdReasons; }

    // The display the dock stands on; none when there is no display at all.
    std::optional<DockScreen> targetScreen() const;
    // The display's id (its name), none for a display without one.
    static std::optional<QString> displayID(const DockScreen& screen);
    // The panel's window geometry for the current settings, tiles and display; none without a
    // display (then the panel keeps its last frame).
    std::optional<QRect> frame(bool tucked) const;

    // Start-up: tucks the dock when auto-hide is on, places the panel and shows it without
    // activating the application.
    void showPanel();

    void screenParametersChanged();
    // One step of the dock tick. The animation driver runs it on every frame while the pointer
    // moves or something waits for time to pass (the edge wait, the leave wait, a display-switch
    // candidate, a frame glide, a popover, drag or preview holding the dock); once a step sees the
    // same pointer, frame and state as the step before and nothing waits, the tick stops until the
    // pointer moves or something that can move the dock changes.
    void tick();
    // True while the tick runs on every frame.
    bool isTicking() const { return m_ticking; }
    // Starts the tick again when it rests.
    void wake();
    // Glides the panel to `target` in 0.22 s (ease in, ease out).
    void animateFrame(const QRect& target);
    // Moves the dock to the display `displayID`: out of its edge, then in on the new display.
    void switchToScreen(const QString& displayID);
    bool isMouseAtDockEdge(const DockScreen& screen, const QPointF& point) const;
    bool isFrameAnimating() const { return m_frameAnimation.has_value(); }

    void setWindowPreviewHooks(WindowPreviewHooks hooks) { m_windowPreviewHooks = std::move(hooks); }
    // Connects the tiles and the tick to `previews`: the view's hover and leave, the tick's hold
    // while the panel shows and its hiding on a display switch. For the life of both.
    void attachWindowPreviews(WindowPreviewController& previews);

    // The panel region that takes the pointer, in panel coordinates: the band along the edge
    // that the magnified row reaches; nothing while tucked.
    QList<QRect> inputRegion() const;

    static constexpr int tickIntervalMs = 16;
    static constexpr double tuckAfterSeconds = 0.6;
    static constexpr double nearPanelMargin = 6;

signals:
    // The dock starts moving to another display: popovers anchored to its tiles should close,
    // or they would stay behind on the old display.
    void screenSwitchStarted();

private:
    void scheduleReframe(bool modelChanged);
    void reframe();
    void reloadScreens();
    void setFrameNow(const QRect& frame);
    void runFrameAnimation(const QRect& target, const TimingCurve& curve, double seconds,
                           std::function<void()> completion);
    bool stepFrameAnimation(qint64 nowMs);
    void updateInputRegion();
    // The room a window manager that keeps dock windows' room by their struts keeps for the dock.
    void updateKeptRoom();
    platform::PanelWindows::DockRule dockRule() const;
    // Whether the dock hides: never where the window manager holds its window in place.
    bool autoHides() const;
    HoldReasons currentHoldReasons(const QRectF& panelFrame, const QPointF& point) const;
    void runTick(const QPointF& p, const QRectF& panelFrame);
    bool canRest() const;
    QStringList runningPaths() const;
    qint64 nowMs() const;

    struct FrameAnimation {
        QRect from;
        QRect to;
        TimingCurve curve = TimingCurve::linear();
        double seconds = 0;
        qint64 startMs = 0;
        std::function<void()> completion;
    };

    Services m_services;
    std::unique_ptr<DockScreens> m_ownedScreens;
    DockPanel* m_panel = nullptr;
    DockView* m_view = nullptr;
    QList<DockScreen> m_screens;

    bool m_isTucked = false;
    // The tick's own step on the animation driver (the controller's step glides the panel).
    QObject m_tickSource;
    bool m_ticking = false;
    std::optional<qint64> m_edgeEnteredAt;
    std::optional<qint64> m_leftAt;
    std::optional<QString> m_followDisplayID;
    std::optional<QString> m_switchCandidate;
    std::optional<qint64> m_switchStartedAt;
    bool m_isSwitchingScreen = false;
    HoldReasons m_holdReasons;

    // What a tick reads that can change without anything telling the controller.
    struct TickInputs {
        QPointF pointer;
        QRect frame;
        bool visible = false;
        bool tucked = false;
        bool operator==(const TickInputs&) const = default;
    };
    std::optional<TickInputs> m_lastTickInputs;

    std::optional<FrameAnimation> m_frameAnimation;
    bool m_reframePending = false;
    QList<QRect> m_sentInputRegion;
    QPointer<QWindow> m_sentInputWindow;
    bool m_reframeForModel = false;
    WindowPreviewHooks m_windowPreviewHooks;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DockWindowController::HoldReasons)

} // namespace orvik
