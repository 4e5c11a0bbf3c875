/*
 * Keeps a table of the root window's children with their rectangle, map state and class, fed by
 * structure events and by replies requested without waiting. start() seeds the table from a tree
 * query, and handle() updates it per event and reports whether the covered screen changed.
 * covered() reads pending replies first, then unions the rectangles of mapped, drawing windows,
 * leaving out the caller's own top windows. Replies wait in m_asked until readAnswers(), and the
 * rectKnown and mappedKnown flags let an event's facts win over an older reply. Shape state and
 * the top-window cache are kept per window and dropped in forget().
 */
#include "platform/linux/x11/XcbTopWindows.h"

#include "platform/linux/x11/XcbReply.h"
#include "platform/linux/x11/XcbWindowTree.h"

#include <QSet>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <utility>

namespace orvik::platform {

XcbTopWindows::XcbTopWindows(xcb_connection_t* connection, std::uint32_t root)
    : m_connection(connection)
    , m_root(root)
{
    // Without SHAPE, m_shapeEvent stays 0, which turns off every shape path below.
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    if (shape && shape->present)
        m_shapeEvent = shape->first_event;
}

XcbTopWindows::~XcbTopWindows()
{
    // Replies never read must be discarded, or libxcb keeps them queued on the connection.
    for (const Asked& asked : std::as_const(m_asked)) {
        xcb_discard_reply(m_connection, asked.geometry);
        xcb_discard_reply(m_connection, asked.attributes);
    }
}

void XcbTopWindows::start()
{
    XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // Windows already in the table, such as one added by an event handled first, are not asked
    // about twice.
    for (int i = 0; i < count; ++i) {
        if (!m_windows.contains(children[i]))
            ask(children[i]);
    }
}

// Resets the entry to a default Window, clearing rectKnown and mappedKnown so the new replies
// apply unless later events say otherwise. A still-pending pair for the window is discarded so
// libxcb does not keep its replies.
void XcbTopWindows::ask(std::uint32_t window)
{
    // A window's place and state come from its events wherever they tell it: an answer read
    // later may be older than they are.
    m_windows.insert(window, Window{});
    const auto found = m_asked.constFind(window);
    if (found != m_asked.constEnd()) {
        xcb_discard_reply(m_connection, found->geometry);
        xcb_discard_reply(m_connection, found->attributes);
    }
    m_asked.insert(window, Asked{xcb_get_geometry(m_connection, window).sequence,
                                 xcb_get_window_attributes(m_connection, window).sequence});
}

void XcbTopWindows::forget(std::uint32_t window)
{
    m_windows.remove(window);
    const auto found = m_asked.constFind(window);
    if (found != m_asked.constEnd()) {
        xcb_discard_reply(m_connection, found->geometry);
        xcb_discard_reply(m_connection, found->attributes);
        m_asked.erase(found);
    }
    m_topOf.remove(window);
    m_shaped.remove(window);
    // Every cached mapping that led to this window goes too, so topOf finds the top window anew.
    for (auto it = m_topOf.begin(); it != m_topOf.end();) {
        if (it.value() == window)
            it = m_topOf.erase(it);
        else
            ++it;
    }
}

void XcbTopWindows::readAnswers()
{
    // m_asked is emptied, and every pending pair is read, waiting where a reply has not yet
    // arrived.
    const QHash<std::uint32_t, Asked> asked = std::exchange(m_asked, {});
    for (auto it = asked.constBegin(); it != asked.constEnd(); ++it) {
        XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry_cookie_t{it->geometry}, nullptr));
        XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes_cookie_t{it->attributes}, nullptr));
        const auto window = m_windows.find(it.key());
        if (window == m_windows.end())
            continue;
        if (!geometry || !attributes) {
            // Gone before the answer came; its DestroyNotify is on its way.
            m_windows.erase(window);
            continue;
        }
        // The class comes only from the reply, since no event here carries it.
        window->draws = attributes->_class != XCB_WINDOW_CLASS_INPUT_ONLY;
        if (!window->rectKnown)
            window->rect = outerRect(geometry->x, geometry->y, geometry->width, geometry->height,
                                     geometry->border_width);
        if (!window->mappedKnown)
            window->mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    }
}

bool XcbTopWindows::handle(const void* raw)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(raw);
    // SHAPE events are numbered from the extension's first event code; the 0x7f mask drops the
    // sent-event bit.
    if (m_shapeEvent && (event->response_type & 0x7f) == m_shapeEvent + XCB_SHAPE_NOTIFY) {
        const auto* shape = static_cast<const xcb_shape_notify_event_t*>(raw);
        const auto known = m_shaped.find(shape->affected_window);
        // Only bounding-shape changes of windows already queried by isShaped count, and only when
        // the flag flips.
        if (shape->shape_kind != XCB_SHAPE_SK_BOUNDING || known == m_shaped.end() ||
            *known == bool(shape->shaped))
            return false;
        *known = shape->shaped;
        return true;
    }
    switch (event->response_type & 0x7f) {
    case XCB_CREATE_NOTIFY: {
        const auto* created = static_cast<const xcb_create_notify_event_t*>(raw);
        // Only children of the root are tracked; windows created inside frames are ignored.
        if (created->parent != m_root)
            return false;
        // The class is still fetched. The event's geometry, and the fact that a new window starts
        // unmapped, are marked known so the reply cannot override them.
        ask(created->window);
        Window& window = m_windows[created->window];
        window.rect =
            outerRect(created->x, created->y, created->width, created->height, created->border_width);
        window.rectKnown = true;
        window.mappedKnown = true;
        return false;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto id = static_cast<const xcb_destroy_notify_event_t*>(raw)->window;
        // value() yields a default, unmapped Window for an unknown id, so destroying an untracked
        // or hidden window reports no change.
        const bool shown = m_windows.value(id).mapped;
        forget(id);
        return shown;
    }
    case XCB_MAP_NOTIFY: {
        const auto* mapped = static_cast<const xcb_map_notify_event_t*>(raw);
        if (mapped->event != m_root)
            return false;
        // A window mapped before it was seen is added here and asked about.
        if (!m_windows.contains(mapped->window))
            ask(mapped->window);
        Window& window = m_windows[mapped->window];
        window.mapped = true;
        window.mappedKnown = true;
        return true;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto* unmapped = static_cast<const xcb_unmap_notify_event_t*>(raw);
        const auto window = m_windows.find(unmapped->window);
        if (unmapped->event != m_root || window == m_windows.end())
            return false;
        const bool was = window->mapped;
        window->mapped = false;
        window->mappedKnown = true;
        // Reports a change only when the window had been shown.
        return was;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto* configured = static_cast<const xcb_configure_notify_event_t*>(raw);
        const auto window = m_windows.find(configured->window);
        if (configured->event != m_root || window == m_windows.end())
            return false;
        const QRect rect = outerRect(configured->x, configured->y, configured->width, configured->height,
                                     configured->border_width);
        // A move or resize changes what is covered only while the window is mapped.
        const bool moved = window->rect != rect;
        window->rect = rect;
        window->rectKnown = true;
        return moved && window->mapped;
    }
    case XCB_GRAVITY_NOTIFY: {
        const auto* moved = static_cast<const xcb_gravity_notify_event_t*>(raw);
        const auto window = m_windows.find(moved->window);
        if (moved->event != m_root || window == m_windows.end())
            return false;
        // Gravity moves only the position; the size stays.
        window->rect.moveTo(moved->x, moved->y);
        return window->mapped;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto* reparented = static_cast<const xcb_reparent_notify_event_t*>(raw);
        if (reparented->event != m_root)
            return false;
        // Framed by a window manager, or handed back to the root when it leaves.
        const bool shown = m_windows.value(reparented->window).mapped;
        forget(reparented->window);
        // A window handed back to the root becomes a top window again and is asked about afresh,
        // always reported as a change.
        if (reparented->parent == m_root) {
            ask(reparented->window);
            return true;
        }
        return shown;
    }
    default:
        return false;
    }
}

// A tracked window is its own top. Otherwise the cached top is used while it is still tracked;
// failing that, topLevelOf is consulted, and a nonzero answer is cached.
std::uint32_t XcbTopWindows::topOf(std::uint32_t window)
{
    if (m_windows.contains(window))
        return window;
    const std::uint32_t known = m_topOf.value(window);
    if (known && m_windows.contains(known))
        return known;
    const std::uint32_t top = topLevelOf(m_connection, window, m_root);
    if (top)
        m_topOf.insert(window, top);
    return top;
}

bool XcbTopWindows::isShaped(std::uint32_t top)
{
    const auto known = m_shaped.constFind(top);
    if (known != m_shaped.constEnd())
        return *known;
    // Without SHAPE, no window counts as shaped, and nothing is selected or queried.
    if (!m_shapeEvent)
        return false;
    // Followed from here on, so the answer is asked only once.
    xcb_shape_select_input(m_connection, top, 1);
    XcbReply<xcb_shape_query_extents_reply_t> extents(
        xcb_shape_query_extents_reply(m_connection, xcb_shape_query_extents(m_connection, top), nullptr));
    // A failed query, such as for a window already gone, reads as unshaped and stays cached.
    const bool shaped = extents && extents->bounding_shaped;
    m_shaped.insert(top, shaped);
    return shaped;
}

QRegion XcbTopWindows::covered(const QList<std::uint32_t>& ignoring)
{
    // Pending replies are read first, so windows asked about since the last call have their class
    // and place.
    readAnswers();
    QSet<std::uint32_t> skipped;
    // A listed window that is itself a top window is always skipped. A framed one skips its frame
    // only when the frame is listed too or is shaped.
    for (const std::uint32_t window : ignoring) {
        const std::uint32_t top = topOf(window);
        // The caller's own window at the top, or a frame cut to its shape.
        if (top && (top == window || ignoring.contains(top) || isShaped(top)))
            skipped.insert(top);
    }
    QRegion region;
    for (auto it = m_windows.constBegin(); it != m_windows.constEnd(); ++it) {
        if (it->mapped && it->draws && !it->rect.isEmpty() && !skipped.contains(it.key()))
            region += it->rect;
    }
    return region;
}

} // namespace orvik::platform
