#include "platform/linux/x11/XcbPanelStacking.h"

#include "platform/linux/x11/XcbReply.h"

#include <QRect>

#include <xcb/xcb.h>

#include <algorithm>
#include <vector>

namespace orvik::platform {

XcbPanelStacking::XcbPanelStacking(xcb_connection_t* connection)
    : m_connection(connection)
{
    m_typeAtom = internAtom(connection, "_NET_WM_WINDOW_TYPE");
    m_dockAtom = internAtom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
}

std::uint32_t XcbPanelStacking::topOf(std::uint32_t window, std::uint32_t root)
{
    std::uint32_t current = window;
    for (int depth = 0; depth < 8; ++depth) {
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, current), nullptr));
        if (!tree || tree->parent == XCB_WINDOW_NONE)
            return 0;
        if (tree->parent == root)
            return current;
        current = tree->parent;
    }
    return 0;
}

bool XcbPanelStacking::isDockWindow(std::uint32_t top)
{
    // The type is on the client, which a window manager holds in its frame, one level down or
    // two (icewm's frame holds a container that holds the client).
    std::vector<std::uint32_t> level{top};
    for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
        std::vector<xcb_get_property_cookie_t> types;
        std::vector<xcb_query_tree_cookie_t> trees;
        for (const std::uint32_t window : level) {
            types.push_back(xcb_get_property(m_connection, 0, window, m_typeAtom, XCB_ATOM_ATOM, 0, 16));
            trees.push_back(xcb_query_tree(m_connection, window));
        }
        bool dock = false;
        for (const xcb_get_property_cookie_t cookie : types) {
            XcbPropertyReply type(xcb_get_property_reply(m_connection, cookie, nullptr));
            for (const std::uint32_t atom : propertyItems(type.get()))
                dock = dock || atom == m_dockAtom;
        }
        std::vector<std::uint32_t> next;
        for (const xcb_query_tree_cookie_t cookie : trees) {
            XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_connection, cookie, nullptr));
            if (!tree)
                continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()) && next.size() < 8; ++i)
                next.push_back(children[i]);
        }
        if (dock)
            return true;
        level = std::move(next);
    }
    return false;
}

std::optional<qint64> XcbPanelStacking::keepAbove(const QList<Panel>& panels, qint64 nowMs)
{
    std::optional<qint64> wait;
    if (panels.isEmpty() || !m_dockAtom)
        return wait;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root), nullptr));
    if (!tree)
        return wait;
    // Bottom first, as the server lists them.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    bool raised = false;
    for (const Panel& panel : panels) {
        if (panel.reach.isEmpty())
            continue;
        const auto last = m_raisedAt.constFind(panel.window);
        const qint64 since = last != m_raisedAt.constEnd() ? nowMs - *last : raiseIntervalMs;
        const std::uint32_t top = topOf(panel.window, root);
        int index = -1;
        for (int i = 0; i < count && index < 0; ++i) {
            if (children[i] == top)
                index = i;
        }
        if (index < 0)
            continue;
        for (int i = index + 1; i < count; ++i) {
            XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            XcbReply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, children[i]), nullptr));
            if (!geometry)
                continue;
            const QRect rect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                             geometry->height + 2 * geometry->border_width);
            if (!panel.reach.intersects(rect) || !isDockWindow(children[i]))
                continue;
            if (since < raiseIntervalMs) {
                wait = std::min(wait.value_or(raiseIntervalMs), raiseIntervalMs - since);
                break;
            }
            // Asked of the window manager (a ConfigureRequest), which raises it within its layer.
            const std::uint32_t above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(m_connection, panel.window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
            m_raisedAt.insert(panel.window, nowMs);
            raised = true;
            break;
        }
    }
    if (raised)
        xcb_flush(m_connection);
    return wait;
}

} // namespace orvik::platform
