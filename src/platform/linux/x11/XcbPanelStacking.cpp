/*
 * Raises dock panels that another window of the dock type covers. keepAbove lists the root's
 * children bottom first, finds each panel's top-level window and walks the windows stacked above
 * it. The first viewable one that overlaps the panel's reach and that isDockWindow finds typed as
 * a dock settles that panel. The panel is then raised, unless m_raisedAt shows a raise less than
 * raiseIntervalMs ago; in that case the time left goes into the returned wait.
 */
#include "platform/linux/x11/XcbPanelStacking.h"

#include "platform/linux/x11/XcbReply.h"
#include "platform/linux/x11/XcbWindowTree.h"

#include <QRect>

#include <xcb/xcb.h>

#include <algorithm>
#include <vector>

namespace orvik::platform {

XcbPanelStacking::XcbPanelStacking(xcb_connection_t* connection)
    : m_connection(connection)
{
    m_typeAtom = internAtom(connection, "_NET_WM_WINDOW_TYPE");
    // While this atom is 0, keepAbove returns at once with no wait.
    m_dockAtom = internAtom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
}

bool XcbPanelStacking::isDockWindow(std::uint32_t top)
{
    // The type is on the client, which a window manager holds in its frame, one level down or
    // two (icewm's frame holds a container that holds the client).
    std::vector<std::uint32_t> level{top};
    // Three levels at most: the top window, its children and its grandchildren. All requests of a
    // level are sent before any reply is read, so each level costs one round trip.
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
        // Children are read even when a dock was found, so no reply of this level is left unread
        // in xcb's queue.
        std::vector<std::uint32_t> next;
        for (const xcb_query_tree_cookie_t cookie : trees) {
            XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_connection, cookie, nullptr));
            if (!tree)
                continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            // The limit of eight counts across all parents of the level, which bounds the next
            // level's requests.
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
    // Only the first screen's root is looked at.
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
        // A panel never raised counts as a full interval ago, so it may be raised at once. Raised
        // at 5000 and looked at 5300 gives 300.
        const qint64 since = last != m_raisedAt.constEnd() ? nowMs - *last : raiseIntervalMs;
        const std::uint32_t top = topLevelOf(m_connection, panel.window, root);
        int index = -1;
        for (int i = 0; i < count && index < 0; ++i) {
            if (children[i] == top)
                index = i;
        }
        // A panel whose top-level window is not among the root's children has nothing to compare
        // against and is skipped.
        if (index < 0)
            continue;
        // Asked for every window above at once, then read: one wait, not two for each window.
        struct Asked {
            xcb_get_window_attributes_cookie_t attributes;
            xcb_get_geometry_cookie_t geometry;
        };
        std::vector<Asked> asked;
        for (int i = index + 1; i < count; ++i)
            asked.push_back({xcb_get_window_attributes(m_connection, children[i]),
                             xcb_get_geometry(m_connection, children[i])});
        bool settled = false;
        for (int i = index + 1; i < count; ++i) {
            const Asked& a = asked[size_t(i - index - 1)];
            // After the first covering dock, the remaining replies are discarded rather than left
            // queued.
            if (settled) {
                xcb_discard_reply(m_connection, a.attributes.sequence);
                xcb_discard_reply(m_connection, a.geometry.sequence);
                continue;
            }
            XcbReply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(m_connection, a.attributes, nullptr));
            XcbReply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(m_connection, a.geometry, nullptr));
            // Only a viewable window can cover the panel; a failed reply counts as not covering.
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            if (!geometry)
                continue;
            const QRect rect = outerRect(geometry->x, geometry->y, geometry->width, geometry->height,
                                         geometry->border_width);
            if (!panel.reach.intersects(rect) || !isDockWindow(children[i]))
                continue;
            settled = true;
            if (since < raiseIntervalMs) {
                // The wait starts at the full interval and keeps the shortest one left. With since
                // at 300 it is 700; if another panel needs 200, the result is 200.
                wait = std::min(wait.value_or(raiseIntervalMs), raiseIntervalMs - since);
                continue;
            }
            // Asked of the window manager (a ConfigureRequest), which raises it within its layer.
            const std::uint32_t above = XCB_STACK_MODE_ABOVE;
            // The panel's own window is the one asked, not its top-level frame.
            xcb_configure_window(m_connection, panel.window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
            // The time is recorded only when a raise was actually asked, so a waiting panel keeps
            // its earlier time.
            m_raisedAt.insert(panel.window, nowMs);
            raised = true;
        }
    }
    // Replies already flushed the queries; a flush is needed only for the queued configure
    // requests.
    if (raised)
        xcb_flush(m_connection);
    return wait;
}

} // namespace orvik::platform
