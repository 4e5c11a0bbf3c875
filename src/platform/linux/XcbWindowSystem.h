#pragma once

#include "platform/WindowSystem.h"

#include <QByteArray>
#include <QSet>

#include <array>
#include <memory>

struct xcb_connection_t;
class QSocketNotifier;
class QTimer;

namespace orvik::platform {

// The EWMH window list over an X11 connection of our own, read through a socket notifier.
// Qt's own connection is never used: selecting events on the root window would replace the
// event mask Qt's connection relies on, and our connection also works when Qt draws offscreen.
//
// A window's process is the one the X server sees behind the window's connection (X-Resource
// extension), which is right even for clients that set no _NET_WM_PID or run in a sandbox
// with pids of its own; _NET_WM_PID serves only when the server can't tell (remote clients).
//
// Each read is pipelined: every request for every window is sent before the first reply is
// awaited, so listing the windows costs two round trips (the client list, then all properties)
// however many windows there are.
class XcbWindowSystem final : public WindowSystem {
    Q_OBJECT

public:
    // Connects to the named display (empty: $DISPLAY). A failed connection has no windows.
    explicit XcbWindowSystem(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~XcbWindowSystem() override;

    bool isAvailable() const override;
    QList<WindowInfo> windows() override;
    QList<std::uint32_t> stackingOrder() override;
    std::uint32_t activeWindow() override;
    void activateWindow(std::uint32_t window) override;
    void closeWindow(std::uint32_t window) override;
    void minimizeWindow(std::uint32_t window) override;

    // Atoms interned at connection, by index.
    enum Atom : int {
        netClientList,
        netClientListStacking,
        netActiveWindow,
        netCloseWindow,
        netWmPid,
        netWmName,
        netWmState,
        netWmStateHidden,
        netWmStateSkipTaskbar,
        netWmWindowType,
        netWmWindowTypeNormal,
        netWmWindowTypeDialog,
        netWmWindowTypeUtility,
        netWmWindowTypeToolbar,
        netWmWindowTypeMenu,
        netWmWindowTypeSplash,
        netWmWindowTypeDock,
        netWmWindowTypeDesktop,
        netWmWindowTypeNotification,
        netWmWindowTypeDropdownMenu,
        netWmWindowTypePopupMenu,
        netWmWindowTypeTooltip,
        netWmWindowTypeCombo,
        netWmWindowTypeDnd,
        wmChangeState,
        utf8String,
        gtkApplicationId,
        kdeNetWmDesktopFile,
        atomCount
    };

private:
    QList<std::uint32_t> readWindowList(int atom);
    void sendToRoot(int messageAtom, std::uint32_t window, const std::array<std::uint32_t, 5>& data);
    void readSocket();
    void scheduleQueuedEvents();
    // Notes what a property change means; `event` is an xcb event.
    void handleEvent(const void* event);
    void publishPending();
    void dropConnection();

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::array<std::uint32_t, atomCount> m_atoms{};
    bool m_hasResourceExtension = false;
    QSocketNotifier* m_notifier = nullptr;
    // Windows whose property changes we already listen to.
    QSet<std::uint32_t> m_watched;
    QTimer* m_publishTimer = nullptr;
    bool m_windowsDirty = false;
    bool m_activeDirty = false;
};

} // namespace orvik::platform
