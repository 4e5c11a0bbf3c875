#pragma once

#include "platform/WorkArea.h"
#include "platform/linux/x11/XcbRootConnection.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>

class QSocketNotifier;
class QTimer;

namespace orvik::platform {

// The room panels keep on X11, over a connection of our own (selecting events on the root
// window through Qt's would replace the event mask Qt's connection relies on).
//
// A panel says what it keeps in _NET_WM_STRUT_PARTIAL (or the older _NET_WM_STRUT) on its own
// window, which is not always among the window manager's clients (icewm's own taskbar is not in
// _NET_CLIENT_LIST), so the mapped windows of the top three levels of the window tree are read:
// the root's children, the clients in their frames and the windows a panel nests its own in.
// The window manager's _NET_WORKAREA is one rectangle for all displays, so it only adds what no
// strut explains (fluxbox's toolbar and jwm's tray keep room without one), and not where it is
// the window manager keeping room for one of the dock's own panels. The dock's own windows,
// whose strut may tell a tiling window manager what to keep for the dock, are never a panel.
//
// Read again, at most every `rescanDelayMs`, when a window appears or goes, a panel moves or
// changes its struts, the window manager changes the work area or its list of clients, or a
// window manager starts; only frames and panels are followed, so moving other windows around
// costs nothing.
//
// A window manager's arrival is followed here too, as it owns the selection "WM_S<screen>"
// (followed through XFixes) and names its check window in _NET_SUPPORTING_WM_CHECK, and so is
// the restacking of the top windows, for the dock to stay above other docks.
class XcbWorkArea final : public WorkArea {
    Q_OBJECT

public:
    // Connects to the named display (empty: $DISPLAY). Without a connection nothing is kept.
    explicit XcbWorkArea(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~XcbWorkArea() override;

    // The process-wide instance when the application draws through xcb, else null.
    static XcbWorkArea* shared();

    QList<Reservation> reservations() const override { return m_reservations; }

    // The name the running window manager gives itself (the _NET_WM_NAME of its check window);
    // empty while none runs or it gives none.
    QString windowManagerName() const { return m_windowManagerName; }

    static constexpr int rescanDelayMs = 50;

signals:
    // A window manager started, or another replaced the one that ran.
    void windowManagerChanged();
    // A top window (a frame, a panel, a menu) appeared or was restacked.
    void topWindowsChanged();

private:
    void pump();
    void handle(const void* event);
    void scheduleScan();
    void scan();
    void readWindowManager();

    XcbRootConnection m_server;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_scanTimer = nullptr;
    // The first event code of XFixes, 0 without it.
    std::uint8_t m_xfixesEvent = 0;
    struct Atoms {
        std::uint32_t workArea = 0;
        std::uint32_t strutPartial = 0;
        std::uint32_t strut = 0;
        std::uint32_t clientList = 0;
        std::uint32_t currentDesktop = 0;
        std::uint32_t supportingCheck = 0;
        std::uint32_t name = 0;
        std::uint32_t utf8 = 0;
        std::uint32_t managerSelection = 0;
        std::uint32_t windowType = 0;
        std::uint32_t dockType = 0;
    } m_atoms;
    QList<Reservation> m_reservations;
    // The top windows that hold a panel, so their moves are read again.
    QHash<std::uint32_t, bool> m_panelFrames;
    // The sibling each top window last stood above.
    QHash<std::uint32_t, std::uint32_t> m_stackedAbove;
    std::uint32_t m_checkWindow = 0;
    std::uint32_t m_managerOwner = 0;
    QString m_windowManagerName;
};

} // namespace orvik::platform
