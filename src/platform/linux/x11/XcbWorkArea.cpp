#include "platform/linux/x11/XcbWorkArea.h"

#include "platform/linux/x11/DisplayLoss.h"
#include "platform/linux/x11/XcbReply.h"
#include "platform/linux/x11/XcbWindowTree.h"

#include <QGuiApplication>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace orvik::platform {

namespace {

// How deep in the window tree a panel's window is looked for: a frame's client is on the second
// level, icewm's taskbar on the third (its frame, a frame of its own, the bar).
constexpr int panelDepth = 3;

// Windows the application's own (Qt's) connection made: the dock's own windows.
struct OwnWindows {
    std::uint32_t base = 0;
    std::uint32_t mask = 0;
    bool contains(std::uint32_t window) const { return mask && (window & ~mask) == base; }
};

OwnWindows ownWindows()
{
    xcb_connection_t* qt = qtXcbConnection();
    if (!qt)
        return {};
    const xcb_setup_t* setup = xcb_get_setup(qt);
    return {setup->resource_id_base, setup->resource_id_mask};
}

// The bands a window's struts keep on a screen of `size`: the partial form names the stretch of
// each edge, the older one keeps the whole edge.
QList<WorkArea::Reservation> strutBands(const std::vector<std::uint32_t>& partial,
                                        const std::vector<std::uint32_t>& whole, const QSize& size)
{
    const std::vector<std::uint32_t>& values = partial.size() >= 12 ? partial : whole;
    if (values.size() < 4)
        return {};
    // Left, right, top, bottom, as the struts list them.
    const Qt::Edge edges[4] = {Qt::LeftEdge, Qt::RightEdge, Qt::TopEdge, Qt::BottomEdge};
    QList<WorkArea::Reservation> bands;
    for (size_t i = 0; i < 4; ++i) {
        const bool sideways = i < 2; // a left or right band runs along y
        const qint64 across = sideways ? size.width() : size.height();
        const qint64 along = sideways ? size.height() : size.width();
        const qint64 depth = std::min<qint64>(values[i], across);
        if (depth <= 0)
            continue;
        qint64 from = 0;
        qint64 to = along - 1;
        // A stretch of one pixel at 0 (or a reversed one) is how some panels write "all of it".
        if (values.size() >= 12) {
            const qint64 start = values[4 + 2 * i];
            const qint64 end = values[5 + 2 * i];
            if (end > start || (end == start && end != 0)) {
                from = std::min(start, along - 1);
                to = std::min(end, along - 1);
            }
        }
        const qint64 near = i == 0 || i == 2 ? 0 : across - depth;
        const QRect rect = sideways ? QRect(int(near), int(from), int(depth), int(to - from + 1))
                                    : QRect(int(from), int(near), int(to - from + 1), int(depth));
        bands.append({edges[i], rect});
    }
    return bands;
}

// How far `band` reaches into the screen from its edge.
int depthOf(const WorkArea::Reservation& band)
{
    return band.edge == Qt::LeftEdge || band.edge == Qt::RightEdge ? band.rect.width() : band.rect.height();
}

// How far `rect` reaches into a screen of `size` from `edge`, or 0 when it does not touch that
// edge.
int reachFrom(Qt::Edge edge, const QRect& rect, const QSize& size)
{
    switch (edge) {
    case Qt::LeftEdge:
        return rect.left() <= 0 ? rect.right() + 1 : 0;
    case Qt::RightEdge:
        return rect.right() >= size.width() - 1 ? size.width() - rect.left() : 0;
    case Qt::TopEdge:
        return rect.top() <= 0 ? rect.bottom() + 1 : 0;
    case Qt::BottomEdge:
        return rect.bottom() >= size.height() - 1 ? size.height() - rect.top() : 0;
    }
    return 0;
}

} // namespace

XcbWorkArea::XcbWorkArea(const QByteArray& displayName, QObject* parent)
    : WorkArea(parent)
{
    m_server = connectToRoot(displayName);
    xcb_connection_t* c = m_server.connection;
    if (!c)
        return;
    // In the order of the members of Atoms.
    const std::vector<xcb_atom_t> atoms =
        internAtoms(c, {"_NET_WORKAREA", "_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT", "_NET_CLIENT_LIST",
                        "_NET_CURRENT_DESKTOP", "_NET_SUPPORTING_WM_CHECK", "_NET_WM_NAME", "UTF8_STRING",
                        "WM_S" + QByteArray::number(m_server.screenNumber), "_NET_WM_WINDOW_TYPE",
                        "_NET_WM_WINDOW_TYPE_DOCK"});
    m_atoms = Atoms{atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5],
                    atoms[6], atoms[7], atoms[8], atoms[9], atoms[10]};

    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        XcbReply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
            c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
        if (version && version->major_version >= 1) {
            m_xfixesEvent = xfixes->first_event;
            xcb_xfixes_select_selection_input(c, m_server.root, m_atoms.managerSelection,
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        }
    }
    const uint32_t mask =
        XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, m_server.root, XCB_CW_EVENT_MASK, &mask);

    m_scanTimer = new QTimer(this);
    m_scanTimer->setSingleShot(true);
    m_scanTimer->setInterval(rescanDelayMs);
    connect(m_scanTimer, &QTimer::timeout, this, &XcbWorkArea::scan);

    // Read after the events are selected, so no change falls in between.
    readWindowManager();
    scan();

    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &XcbWorkArea::pump);
}

XcbWorkArea::~XcbWorkArea()
{
    delete m_notifier;
    if (m_server.connection)
        xcb_disconnect(m_server.connection);
}

XcbWorkArea* XcbWorkArea::shared()
{
    static XcbWorkArea* workArea = [] {
        const bool xcb = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
                         QGuiApplication::platformName() == QLatin1String("xcb");
        // Not a child of the application: it lives as long as the process.
        return xcb ? new XcbWorkArea : nullptr;
    }();
    return workArea;
}

void XcbWorkArea::readWindowManager()
{
    xcb_connection_t* c = m_server.connection;
    const auto ownerCookie = xcb_get_selection_owner(c, m_atoms.managerSelection);
    const auto checkCookie =
        xcb_get_property(c, 0, m_server.root, m_atoms.supportingCheck, XCB_ATOM_WINDOW, 0, 1);
    XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(c, ownerCookie, nullptr));
    XcbPropertyReply check(xcb_get_property_reply(c, checkCookie, nullptr));
    const std::vector<std::uint32_t> checkWindow = propertyItems(check.get());
    const std::uint32_t newOwner = owner ? owner->owner : 0;
    const std::uint32_t newCheck = checkWindow.empty() ? 0 : checkWindow.front();
    // A reply read here may have pulled events off the socket, where the notifier no longer sees
    // them.
    QTimer::singleShot(0, this, &XcbWorkArea::pump);
    if (newOwner == m_managerOwner && newCheck == m_checkWindow)
        return;
    const bool arrived = (newOwner && newOwner != m_managerOwner) || (newCheck && newCheck != m_checkWindow);
    m_managerOwner = newOwner;
    m_checkWindow = newCheck;
    m_windowManagerName.clear();
    if (newCheck) {
        XcbPropertyReply name(xcb_get_property_reply(
            c, xcb_get_property(c, 0, newCheck, m_atoms.name, m_atoms.utf8, 0, 256), nullptr));
        m_windowManagerName = propertyText(name.get());
    }
    if (arrived) {
        emit windowManagerChanged();
        // Another window manager may keep the room of dock windows its own way.
        emit reservationsChanged();
    }
}

void XcbWorkArea::scheduleScan()
{
    if (!m_scanTimer->isActive())
        m_scanTimer->start();
}

void XcbWorkArea::scan()
{
    xcb_connection_t* c = m_server.connection;
    if (!c || xcb_connection_has_error(c))
        return;
    const auto rootGeometryCookie = xcb_get_geometry(c, m_server.root);
    const auto treeCookie = xcb_query_tree(c, m_server.root);
    const auto workAreaCookie =
        xcb_get_property(c, 0, m_server.root, m_atoms.workArea, XCB_ATOM_CARDINAL, 0, 1024);
    const auto desktopCookie =
        xcb_get_property(c, 0, m_server.root, m_atoms.currentDesktop, XCB_ATOM_CARDINAL, 0, 1);
    XcbReply<xcb_get_geometry_reply_t> rootGeometry(xcb_get_geometry_reply(c, rootGeometryCookie, nullptr));
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, treeCookie, nullptr));
    XcbPropertyReply workArea(xcb_get_property_reply(c, workAreaCookie, nullptr));
    XcbPropertyReply desktop(xcb_get_property_reply(c, desktopCookie, nullptr));
    QTimer::singleShot(0, this, &XcbWorkArea::pump);
    if (!rootGeometry || !tree)
        return;
    const QSize size(rootGeometry->width, rootGeometry->height);

    struct Node {
        xcb_window_t window;
        // The root's child that holds it.
        xcb_window_t top;
    };
    std::vector<Node> level;
    {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            level.push_back({children[i], children[i]});
    }
    const OwnWindows own = ownWindows();
    QList<Reservation> struts;
    QHash<std::uint32_t, bool> panelFrames;
    QHash<xcb_window_t, QRect> topRects;
    QSet<xcb_window_t> ownTops;
    for (int depth = 1; depth <= panelDepth && !level.empty(); ++depth) {
        struct Asked {
            xcb_get_window_attributes_cookie_t attributes;
            xcb_get_property_cookie_t partial;
            xcb_get_property_cookie_t whole;
            xcb_query_tree_cookie_t tree;
            xcb_get_geometry_cookie_t geometry;
            xcb_get_property_cookie_t type;
        };
        std::vector<Asked> asked;
        asked.reserve(level.size());
        // Every question of a level goes out before the first answer is read: one wait a level.
        for (const Node& node : level) {
            Asked a{};
            a.attributes = xcb_get_window_attributes(c, node.window);
            a.partial = xcb_get_property(c, 0, node.window, m_atoms.strutPartial, XCB_ATOM_CARDINAL, 0, 12);
            a.whole = xcb_get_property(c, 0, node.window, m_atoms.strut, XCB_ATOM_CARDINAL, 0, 4);
            if (depth < panelDepth)
                a.tree = xcb_query_tree(c, node.window);
            if (depth == 1)
                a.geometry = xcb_get_geometry(c, node.window);
            if (own.contains(node.window))
                a.type = xcb_get_property(c, 0, node.window, m_atoms.windowType, XCB_ATOM_ATOM, 0, 16);
            asked.push_back(a);
        }
        std::vector<Node> next;
        for (size_t i = 0; i < level.size(); ++i) {
            const Node& node = level[i];
            const Asked& a = asked[i];
            XcbReply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(c, a.attributes, nullptr));
            XcbPropertyReply partial(xcb_get_property_reply(c, a.partial, nullptr));
            XcbPropertyReply whole(xcb_get_property_reply(c, a.whole, nullptr));
            XcbReply<xcb_query_tree_reply_t> children(
                depth < panelDepth ? xcb_query_tree_reply(c, a.tree, nullptr) : nullptr);
            XcbReply<xcb_get_geometry_reply_t> geometry(
                depth == 1 ? xcb_get_geometry_reply(c, a.geometry, nullptr) : nullptr);
            XcbPropertyReply type(own.contains(node.window) ? xcb_get_property_reply(c, a.type, nullptr)
                                                            : nullptr);
            // A hidden panel keeps nothing. (Frames may be override-redirect: icewm's are.)
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            if (geometry) {
                topRects.insert(node.window, outerRect(geometry->x, geometry->y, geometry->width,
                                                       geometry->height, geometry->border_width));
            }
            // The room the dock keeps for itself under a tiling window manager is no panel's. Only
            // the dock's panels keep room: its tray icon, embedded in another program's bar, has
            // that bar for its top window, whose room stays the bar's.
            if (own.contains(node.window)) {
                const std::vector<std::uint32_t> types = propertyItems(type.get());
                if (std::find(types.begin(), types.end(), m_atoms.dockType) != types.end())
                    ownTops.insert(node.top);
                continue;
            }
            const QList<Reservation> bands =
                strutBands(propertyItems(partial.get()), propertyItems(whole.get()), size);
            if (!bands.isEmpty()) {
                struts += bands;
                panelFrames.insert(node.top, true);
                // A panel may change what it keeps without the window manager saying so.
                const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(c, node.window, XCB_CW_EVENT_MASK, &mask);
            }
            if (children) {
                const xcb_window_t* list = xcb_query_tree_children(children.get());
                for (int k = 0; k < xcb_query_tree_children_length(children.get()); ++k)
                    next.push_back({list[k], node.top});
            }
        }
        level = std::move(next);
    }
    xcb_flush(c);

    // What the window manager's work area keeps beyond every strut: room kept by the window
    // manager's own bars, which carry none.
    const std::vector<std::uint32_t> areas = propertyItems(workArea.get());
    const std::vector<std::uint32_t> current = propertyItems(desktop.get());
    size_t index = current.empty() ? 0 : size_t(current.front()) * 4;
    if (index + 4 > areas.size())
        index = 0;
    QList<Reservation> reservations = struts;
    if (areas.size() >= 4) {
        const QRect area(int(areas[index]), int(areas[index + 1]), int(areas[index + 2]),
                         int(areas[index + 3]));
        const struct {
            Qt::Edge edge;
            int inset;
        } insets[] = {{Qt::LeftEdge, area.left()},
                      {Qt::RightEdge, size.width() - 1 - area.right()},
                      {Qt::TopEdge, area.top()},
                      {Qt::BottomEdge, size.height() - 1 - area.bottom()}};
        for (const auto& [edge, inset] : insets) {
            if (inset <= 0 ||
                inset >= (edge == Qt::LeftEdge || edge == Qt::RightEdge ? size.width() : size.height()))
                continue;
            bool explained = false;
            for (const Reservation& band : std::as_const(struts))
                explained = explained || (band.edge == edge && depthOf(band) >= inset);
            // A window manager that keeps a dock window's whole rectangle for it (herbstluftwm
            // without a strut) keeps exactly how far that window reaches from the edge.
            for (const xcb_window_t top : std::as_const(ownTops))
                explained = explained || std::abs(reachFrom(edge, topRects.value(top), size) - inset) <= 1;
            if (explained)
                continue;
            QRect band;
            switch (edge) {
            case Qt::LeftEdge:
                band = QRect(0, 0, inset, size.height());
                break;
            case Qt::RightEdge:
                band = QRect(size.width() - inset, 0, inset, size.height());
                break;
            case Qt::TopEdge:
                band = QRect(0, 0, size.width(), inset);
                break;
            case Qt::BottomEdge:
                band = QRect(0, size.height() - inset, size.width(), inset);
                break;
            }
            reservations.append({edge, band});
        }
    }
    m_panelFrames = std::move(panelFrames);
    if (reservations == m_reservations)
        return;
    m_reservations = reservations;
    emit reservationsChanged();
}

void XcbWorkArea::pump()
{
    xcb_connection_t* c = m_server.connection;
    if (!c)
        return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        handle(event);
        std::free(event);
    }
    if (xcb_connection_has_error(c) && m_notifier) {
        DisplayLoss::connectionBroke();
        m_notifier->setEnabled(false);
    }
}

void XcbWorkArea::handle(const void* raw)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(raw);
    const uint8_t type = event->response_type & 0x7f;
    if (m_xfixesEvent && type == m_xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY) {
        if (static_cast<const xcb_xfixes_selection_notify_event_t*>(raw)->selection ==
            m_atoms.managerSelection)
            readWindowManager();
        return;
    }
    switch (type) {
    case XCB_PROPERTY_NOTIFY: {
        const auto* notify = static_cast<const xcb_property_notify_event_t*>(raw);
        if (notify->window == m_server.root) {
            if (notify->atom == m_atoms.supportingCheck) {
                readWindowManager();
                scheduleScan();
            } else if (notify->atom == m_atoms.workArea || notify->atom == m_atoms.clientList ||
                       notify->atom == m_atoms.currentDesktop) {
                scheduleScan();
            }
        } else if (notify->atom == m_atoms.strutPartial || notify->atom == m_atoms.strut) {
            scheduleScan();
        }
        break;
    }
    case XCB_MAP_NOTIFY:
        scheduleScan();
        emit topWindowsChanged();
        break;
    case XCB_UNMAP_NOTIFY:
        if (m_panelFrames.contains(static_cast<const xcb_unmap_notify_event_t*>(raw)->window))
            scheduleScan();
        break;
    case XCB_DESTROY_NOTIFY: {
        const auto window = static_cast<const xcb_destroy_notify_event_t*>(raw)->window;
        m_stackedAbove.remove(window);
        if (m_panelFrames.contains(window))
            scheduleScan();
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto* configure = static_cast<const xcb_configure_notify_event_t*>(raw);
        // The root itself (a display added or resized) or a panel's frame moving.
        if (configure->window == m_server.root || m_panelFrames.contains(configure->window))
            scheduleScan();
        // Restacked, not only moved: the sibling it stands above is another.
        if (configure->window != m_server.root) {
            const auto known = m_stackedAbove.find(configure->window);
            if (known == m_stackedAbove.end() || *known != configure->above_sibling) {
                m_stackedAbove.insert(configure->window, configure->above_sibling);
                emit topWindowsChanged();
            }
        }
        break;
    }
    case XCB_REPARENT_NOTIFY:
        scheduleScan();
        break;
    default:
        break;
    }
}

} // namespace orvik::platform
