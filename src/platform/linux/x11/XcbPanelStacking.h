#pragma once

#include <QHash>
#include <QList>
#include <QRegion>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace orvik::platform {

// Keeps the dock's panels above the windows of other docks and panels that come over them. A
// window manager keeps all windows of the dock type in one layer and raises whichever is
// clicked within it (icewm its taskbar, openbox a tint2), which may then cover the dock: when
// such a window stands above a panel where the panel takes the pointer, the panel asks to be
// raised. Menus, tooltips and other programs' windows above the dock layer are left alone, and
// a panel is raised at most once every `raiseIntervalMs`, so it never fights a panel that
// raises itself.
class XcbPanelStacking {
public:
    struct Panel {
        std::uint32_t window = 0;
        // Where it takes the pointer, in root coordinates.
        QRegion reach;
    };

    // Over `connection` (Qt's), whose replies are read at once.
    explicit XcbPanelStacking(xcb_connection_t* connection);

    // Looks at the stacking order and raises every panel of `panels` that a dock window covers.
    // `nowMs` is a monotonic time. Returns how long to wait before looking again, for a covered
    // panel raised too lately to be raised now; none when nothing waits.
    std::optional<qint64> keepAbove(const QList<Panel>& panels, qint64 nowMs);

    static constexpr int raiseIntervalMs = 1000;

private:
    bool isDockWindow(std::uint32_t top);

    xcb_connection_t* m_connection;
    std::uint32_t m_typeAtom = 0;
    std::uint32_t m_dockAtom = 0;
    QHash<std::uint32_t, qint64> m_raisedAt;
};

} // namespace orvik::platform
