#pragma once

#include "dock/panel/DockScreens.h"
#include "dock/previews/WindowThumb.h"
#include "model/DockPosition.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace orvik {

class DockPanel;
class DockStore;
class RunningAppsMonitor;
class WindowPreviewView;

namespace platform {
class Clock;
class ClockTimer;
class PanelWindows;
class WindowCapture;
class WindowSystem;
} // namespace platform

// Previews of a running app's windows: when the pointer rests on the app's tile, a panel beside
// the tile shows a picture and the title of each of up to six of its windows; clicking one
// brings that window to the front. The panel hides a moment after the pointer has left both
// the tile and the panel.
//
// A load runs in steps whose answers come later (the window sizes, then the pictures). Each
// show is numbered; cancelling one, or starting another, makes every answer still on its way
// for the old number stale, and a stale answer stores nothing and touches no panel. So once the
// pointer is back on an app whose windows are showing, no earlier request can replace them.
class WindowPreviewController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY isVisibleChanged)

public:
    // Everything the controller reaches; tests hand in fakes.
    struct Services {
        DockStore* store = nullptr;
        RunningAppsMonitor* running = nullptr; // null: no app runs
        platform::WindowSystem* windows = nullptr;
        platform::WindowCapture* capture = nullptr;
        platform::Clock* clock = nullptr;
        DockScreens* screens = nullptr;
        platform::PanelWindows* panelWindows = nullptr; // null: the panel gets no desktop hints
        // Device pixels per point of the windows' sizes.
        double devicePixelRatio = 1;
    };

    // The controller of the running application: the shared monitor and window system, the
    // display's captures, the system clock and Qt's displays.
    explicit WindowPreviewController(DockStore& store, QObject* parent = nullptr);
    explicit WindowPreviewController(Services services, QObject* parent = nullptr);
    ~WindowPreviewController() override;

    // The live controller, or null; the dock's tiles reach the previews through this and do
    // nothing when there are none (the settings window's preview dock).
    static WindowPreviewController* current();

    // The pointer rests on the tile of the app `appPath`; `anchor` is the tile's rectangle in
    // global coordinates.
    void hover(const QString& appPath, const QRect& anchor);
    // Hides in 0.35 s unless the pointer is then inside the panel.
    void scheduleHide();
    // Hides now. A pending show goes on; callers that must stop it call cancelShow() first.
    void hide();
    // Forgets the show that is waiting or loading, if any.
    void cancelShow();
    bool hasPendingShow() const { return m_showPending; }
    // Brings the thumbnail's window to the front and hides the panel.
    void raise(const WindowThumb& thumb);
    // The panel's pointer handler: the pointer entered (true) or left the panel.
    void setMouseInside(bool inside);

    // The app whose windows `thumbs` holds; none until a load has listed an app's windows.
    const std::optional<QString>& appPath() const { return m_appPath; }
    const QList<WindowThumb>& thumbs() const { return m_thumbs; }
    bool isVisible() const { return m_isVisible; }
    bool isMouseInside() const { return m_isMouseInside; }
    const QRect& anchor() const { return m_anchor; }
    // The panel, none before the first show.
    DockPanel* panel() const { return m_panel; }

    static constexpr int showDelayMs = 450;
    static constexpr int switchDelayMs = 80;
    static constexpr int hideDelayMs = 350;
    static constexpr int maxThumbs = 6;
    // Windows this size or smaller (points) are no windows to preview.
    static constexpr double minWindowWidth = 80;
    static constexpr double minWindowHeight = 60;
    static constexpr double captureLongestSide = 440;
    static constexpr int panelGap = 10;
    static constexpr int screenMargin = 8;

    // The pixel size a window of `frame` points is captured at: the longer side 440, each side
    // truncated and at least 1.
    static QSize captureSize(const QSizeF& frame);
    // Where the panel of `size` goes beside `anchor` for a dock on `position`: kept 8 pt inside
    // the visible frame of the first of `screens` that meets the anchor.
    static QPoint panelPosition(const QRect& anchor, const QSize& size, DockPosition position,
                                const QList<DockScreen>& screens);

signals:
    void appPathChanged();
    void thumbsChanged();
    void isVisibleChanged();

private:
    struct Candidate {
        std::uint32_t id = 0;
        QString title;
        qint64 pid = 0;
    };
    void startShow(const QString& appPath, int delayMs);
    // Loads the app's windows for show number `generation`; finishes with finishShow().
    void loadThumbs(const QString& appPath, quint64 generation);
    void captureThumbs(const QString& appPath, quint64 generation, const QList<Candidate>& candidates,
                       const QList<QSize>& sizes);
    void finishShow(quint64 generation);
    void setThumbs(const std::optional<QString>& appPath, const QList<WindowThumb>& thumbs);
    void setVisible(bool visible);
    void showPanel();
    void positionPanel();
    void makePanel();
    void cancelHide();

    Services m_services;
    std::unique_ptr<DockScreens> m_ownedScreens;
    std::optional<QString> m_appPath;
    QList<WindowThumb> m_thumbs;
    bool m_isVisible = false;
    DockPanel* m_panel = nullptr;
    WindowPreviewView* m_view = nullptr;
    std::unique_ptr<platform::ClockTimer> m_showTimer;
    quint64 m_showGeneration = 0;
    bool m_showPending = false;
    std::unique_ptr<platform::ClockTimer> m_hideWork;
    QRect m_anchor;
    bool m_isMouseInside = false;
};

} // namespace orvik
