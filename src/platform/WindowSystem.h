#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>

namespace orvik::platform {

// The window type a client declares (_NET_WM_WINDOW_TYPE), first known type wins.
enum class WindowType {
    unset, // the client declared none, or none we know
    normal,
    dialog,
    utility,
    toolbar,
    menu,
    splash,
    dock,
    desktop,
    notification,
    other, // pop-ups, tooltips, drag icons: never an app's main window
};

// One managed top-level window, as its client describes it. Everything here comes from the
// client and may lie: it is used for display and grouping, never to signal a process.
struct WindowInfo {
    std::uint32_t id = 0;
    // The process behind the window: as the X server knows it, else as _NET_WM_PID says; 0
    // when neither tells.
    qint64 pid = 0;
    // The two halves of WM_CLASS.
    QString wmInstance;
    QString wmClass;
    // Exact application ids some toolkits publish (GTK's and KDE's).
    QString gtkApplicationId;
    QString kdeDesktopFile;
    WindowType type = WindowType::unset;
    // _NET_WM_STATE_HIDDEN (minimised) and _NET_WM_STATE_SKIP_TASKBAR.
    bool hidden = false;
    bool skipTaskbar = false;
    // WM_TRANSIENT_FOR; 0 when none.
    std::uint32_t transientFor = 0;
    // _NET_WM_NAME, else WM_NAME.
    QString title;

    // A main window of an app: of normal type, or untyped and not transient for another window
    // (an untyped transient is a dialog by the window-manager rules).
    bool isNormal() const
    {
        return type == WindowType::normal || (type == WindowType::unset && transientFor == 0);
    }
    // A window that makes its app a regular one: a main window the taskbar shows.
    bool countsAsRegular() const { return isNormal() && !skipTaskbar; }

    bool operator==(const WindowInfo&) const = default;
};

// The desktop's window list and the requests the dock sends about windows.
class WindowSystem : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~WindowSystem() override = default;

    // Whether there is a display to talk to; without one every list is empty and every request
    // does nothing.
    virtual bool isAvailable() const = 0;

    // The managed windows in the window manager's client-list order (oldest mapped first), as
    // last read whole: reading follows the desktop's changes without callers waiting for it.
    // Windows that vanish while being read are left out.
    virtual QList<WindowInfo> windows() const = 0;
    // Managed window ids from bottom to top, as last read.
    virtual QList<std::uint32_t> stackingOrder() const = 0;
    // The focused window, 0 when none, as last read.
    virtual std::uint32_t activeWindow() const = 0;

    // Asks the window manager to raise and focus the window (de-iconifying it and switching to
    // its desktop if needed).
    virtual void activateWindow(std::uint32_t window) = 0;
    // Asks the window's client politely to close it, as its own close button would.
    virtual void closeWindow(std::uint32_t window) = 0;
    // Asks the window manager to iconify the window.
    virtual void minimizeWindow(std::uint32_t window) = 0;

    // The process-wide window system: the one installed with setShared(), else a stand-in
    // with no display.
    static WindowSystem& shared();
    static void setShared(WindowSystem* windowSystem);
    // The installed window system, or null while none is.
    static WindowSystem* installed();

signals:
    // windows() changed: a window came or went, or one's class, type, state, transient-for,
    // pid or title changed.
    void windowsChanged();
    // activeWindow() changed.
    void activeWindowChanged();
};

} // namespace orvik::platform
