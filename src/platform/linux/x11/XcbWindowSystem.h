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
// Past the atoms interned at start, nothing here waits for the server. The table is kept: a
// change of the client list or of a listed window's properties starts a read, whose requests
// all go out at once (every window's properties in one batch) and whose replies are taken as
// the socket brings them. Readers get the last table read whole. One read is under way at a
// time; changes heard meanwhile start the next once it is done, so a burst of changes costs one
// more read, and an older read can never land after a newer one.
class XcbWindowSystem final : public WindowSystem {
    Q_OBJECT

public:
    // Connects to the named display (empty: $DISPLAY) and starts reading the table. A failed
    // connection has no windows.
    explicit XcbWindowSystem(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~XcbWindowSystem() override;

    bool isAvailable() const override;
    QList<WindowInfo> windows() const override;
    QList<std::uint32_t> stackingOrder() const override;
    std::uint32_t activeWindow() const override;
    void activateWindow(std::uint32_t window) override;
    void closeWindow(std::uint32_t window) override;
    void minimizeWindow(std::uint32_t window) override;

    // Reads the whole table again, after the read under way if there is one.
    void refresh();
    // Whether a read is under way or due.
    bool isReading() const;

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
    struct Read;
    void sendToRoot(int messageAtom, std::uint32_t window, const std::array<std::uint32_t, 5>& data);
    // Starts the read that changes heard since the last one call for, if none is under way.
    void readIfStale();
    void sendWindowRequests();
    // Takes the replies of the read under way that have come, in order; true once it is whole.
    bool takeReplies();
    // Builds the entry of the read's current window from its replies; none for a window gone.
    void addCurrentWindow();
    WindowType typeOf(const std::vector<std::uint32_t>& atoms) const;
    void pump();
    // Notes what a property change means; `event` is an xcb event.
    void handleEvent(const void* event);
    // Replaces what readers see, telling them what changed.
    void publish(QList<WindowInfo> table, QList<std::uint32_t> stacking, std::uint32_t active);
    void dropConnection();

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::array<std::uint32_t, atomCount> m_atoms{};
    bool m_hasResourceExtension = false;
    QSocketNotifier* m_notifier = nullptr;
    // Runs pump() from the event loop: after a read, for the next one, and after anything
    // that may have pulled data off the socket where the notifier cannot see it.
    QTimer* m_pumpTimer = nullptr;
    bool m_pumping = false;
    // Windows whose property changes we already listen to.
    QSet<std::uint32_t> m_watched;
    std::unique_ptr<Read> m_read;
    // Changes heard since the read under way was sent: of the root's lists only, or of windows.
    bool m_rootStale = false;
    bool m_windowsStale = false;

    QList<WindowInfo> m_table;
    QList<std::uint32_t> m_stacking;
    std::uint32_t m_active = 0;
};

} // namespace orvik::platform
