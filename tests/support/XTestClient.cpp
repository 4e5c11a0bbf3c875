/*
 * Drives the X server over xcb for tests: each client connects, finds its screen's root, and then
 * creates, maps, shapes, inspects and sets properties on windows. Methods that only send requests
 * flush before returning, so the server has them before the test checks their effect. Atoms are
 * interned again on each use, one round trip per name. Replies are allocated by xcb and freed with
 * free() once their fields are read. deleteRequests drains the queued events and keeps each
 * WM_DELETE_WINDOW message it finds across calls.
 */
#include "XTestClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegion>
#include <QThread>

#include <xcb/res.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace orvik::test {

// xcb_connect gives back a connection object even on failure, so errors are checked with
// xcb_connection_has_error; on error `*root` is left as it was (0 for a new XTestClient).
xcb_connection_t* connectToDisplay(const QByteArray& display, std::uint32_t* root)
{
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    if (xcb_connection_has_error(connection))
        return connection;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // xcb_connect sets screenNumber from the display name, e.g. ":1.1" gives 1, so the roots
    // iterator is stepped once before its root is taken.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    *root = screens.data->root;
    return connection;
}

std::uint32_t internAtom(xcb_connection_t* connection, const QByteArray& name)
{
    // only_if_exists is 0, so the server creates the name; a failed request or broken connection
    // gives a null reply and 0 (None).
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr);
    if (!reply)
        return 0;
    const std::uint32_t value = reply->atom;
    std::free(reply);
    return value;
}

XTestClient::XTestClient(const QByteArray& display)
{
    m_connection = connectToDisplay(display, &m_root);
}

XTestClient::~XTestClient()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool XTestClient::isConnected() const
{
    return m_connection && !xcb_connection_has_error(m_connection);
}

QList<std::uint32_t> XTestClient::readRootWindowList(const QByteArray& property)
{
    // Only WINDOW-typed values are read, up to 65536 items.
    return items32(m_root, property, XCB_ATOM_WINDOW, 1 << 16);
}

QList<std::uint32_t> XTestClient::items32(std::uint32_t window, const QByteArray& property,
                                          std::uint32_t type, std::uint32_t maxItems)
{
    QList<std::uint32_t> items;
    // long_length counts 32-bit units, so maxItems is an item count; an unset property or one of
    // another type comes back with no value.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, atom(property), type, 0, maxItems), nullptr);
    // 8- and 16-bit properties are skipped, not widened, so they read as empty.
    if (reply && reply->format == 32) {
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The value length is in bytes, so 12 bytes give 3 items.
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            items.append(values[i]);
    }
    std::free(reply);
    return items;
}

bool XTestClient::waitForWindowManager(int timeoutMs)
{
    // The flag is static, shared by every XTestClient in the process, so once any client has seen
    // the window manager, later calls on any client return true.
    static bool ready = false;
    if (ready)
        return true;
    if (!isConnected())
        return false;
    // A normal window with instance "probe", class "OrvikProbe", no pid, states, owner or title.
    const std::uint32_t probe = create({"probe", "OrvikProbe", 0, "_NET_WM_WINDOW_TYPE_NORMAL", {}, 0, {}});
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Each 250 ms round polls the client list every 10 ms before mapping again.
        QDeadlineTimer retry(250);
        while (!retry.hasExpired()) {
            if (readRootWindowList("_NET_CLIENT_LIST").contains(probe)) {
                destroy(probe);
                ready = true;
                return true;
            }
            QThread::msleep(10);
        }
        // Ask again: the window manager may have missed the first request.
        xcb_unmap_window(m_connection, probe);
        xcb_map_window(m_connection, probe);
        xcb_flush(m_connection);
    }
    // The probe is destroyed on timeout too, so no window is left behind.
    destroy(probe);
    return false;
}

std::uint32_t XTestClient::atom(const QByteArray& name)
{
    return internAtom(m_connection, name);
}

void XTestClient::resize(std::uint32_t window, int width, int height)
{
    // Values go in the order of their mask bits, width before height.
    const uint32_t values[] = {uint32_t(width), uint32_t(height)};
    xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(m_connection);
}

void XTestClient::fill(std::uint32_t window, std::uint32_t rgb)
{
    // The colour goes in unchanged as the background pixel, which the server paints on every
    // expose.
    xcb_change_window_attributes(m_connection, window, XCB_CW_BACK_PIXEL, &rgb);
    // A width and height of 0 clear to the window's far edges, i.e. the whole window, with no
    // Expose events.
    xcb_clear_area(m_connection, 0, window, 0, 0, 0, 0);
    xcb_flush(m_connection);
}

bool XTestClient::isCut(std::uint32_t window)
{
    // An unshaped window reports one rectangle covering its whole size, so it is not cut.
    xcb_shape_get_rectangles_reply_t* shape = xcb_shape_get_rectangles_reply(
        m_connection, xcb_shape_get_rectangles(m_connection, window, XCB_SHAPE_SK_BOUNDING), nullptr);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
    QRegion shown;
    if (shape) {
        const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(shape);
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(shape); ++i)
            shown += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
    }
    // Example: a 200x150 window whose rectangles cover only 0,0 200x100 leaves a 200x50 strip, so
    // it is cut. A missing reply of either kind gives false.
    const bool cut =
        shape && geometry && !QRegion(0, 0, geometry->width, geometry->height).subtracted(shown).isEmpty();
    std::free(shape);
    std::free(geometry);
    return cut;
}

std::optional<QRect> XTestClient::rootGeometry(std::uint32_t window)
{
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
    if (!geometry)
        return std::nullopt;
    // Translating the window's own (0,0) gives its origin relative to the root, through any frame
    // it was reparented into; the size excludes the border.
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
    std::optional<QRect> rect;
    if (origin)
        rect = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    std::free(origin);
    std::free(geometry);
    return rect;
}

bool XTestClient::isViewable(std::uint32_t window)
{
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
    // VIEWABLE needs every ancestor mapped, not just the window itself; a window that is gone
    // gives false.
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

QList<std::pair<std::uint32_t, QRect>> XTestClient::viewableTopWindows()
{
    QList<std::pair<std::uint32_t, QRect>> windows;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
    if (!tree)
        return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    // The server lists children bottom of the stack first; each child costs one or two more round
    // trips.
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        if (!isViewable(children[i]))
            continue;
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, children[i]), nullptr);
        // With its border, which fluxbox draws around its toolbar.
        if (geometry)
            windows.append(
                {children[i], QRect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                                    geometry->height + 2 * geometry->border_width)});
        std::free(geometry);
    }
    std::free(tree);
    return windows;
}

std::uint32_t XTestClient::topWindowOf(std::uint32_t window)
{
    std::uint32_t current = window;
    // The climb stops after 8 parents and gives 0 for deeper nesting; it also gives 0 for the root
    // itself (no parent) or a window that is gone.
    for (int depth = 0; depth < 8; ++depth) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, current), nullptr);
        if (!tree)
            return 0;
        const std::uint32_t parent = tree->parent;
        std::free(tree);
        if (parent == m_root)
            return current;
        if (parent == XCB_WINDOW_NONE)
            return 0;
        current = parent;
    }
    return 0;
}

std::uint32_t XTestClient::topWindowUnderPointer()
{
    xcb_query_pointer_reply_t* pointer =
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
    // The child field is None (0) when the pointer is over the bare root; a failed query gives 0
    // too.
    const std::uint32_t child = pointer ? pointer->child : 0;
    std::free(pointer);
    return child;
}

QList<std::uint32_t> XTestClient::cardinals(std::uint32_t window, const QByteArray& property)
{
    // Any type is accepted, up to 64 items.
    return items32(window, property, XCB_GET_PROPERTY_TYPE_ANY, 64);
}

bool XTestClient::hasSelectionOwner(const QByteArray& selection)
{
    return selectionOwner(selection) != XCB_WINDOW_NONE;
}

std::uint32_t XTestClient::selectionOwner(const QByteArray& selection)
{
    const std::uint32_t name = atom(selection);
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, name), nullptr);
    // A failed query reads as no owner.
    const std::uint32_t owner = reply ? reply->owner : std::uint32_t(XCB_WINDOW_NONE);
    std::free(reply);
    return owner;
}

void XTestClient::claimManagerSelection(std::uint32_t window, const QByteArray& selection)
{
    const std::uint32_t name = atom(selection);
    xcb_set_selection_owner(m_connection, window, name, XCB_CURRENT_TIME);
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = m_root;
    event.type = atom("MANAGER");
    // MANAGER carries the timestamp, the selection atom and the owner window, in that order.
    event.data.data32[0] = XCB_CURRENT_TIME;
    event.data.data32[1] = name;
    event.data.data32[2] = window;
    // The StructureNotify mask delivers the message to clients that listen on the root for such
    // announcements.
    xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(m_connection);
}

std::uint32_t XTestClient::create(const Window& window)
{
    const std::uint32_t id = xcb_generate_id(m_connection);
    const uint32_t values[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    // Each window is 200x150 at 10,10 without border; StructureNotify is selected on it for this
    // connection.
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, id, m_root, 10, 10, 200, 150, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, values);
    if (!window.instance.isEmpty() || !window.windowClass.isEmpty()) {
        // WM_CLASS holds two NUL-ended strings, instance then class, so an empty instance still
        // gives "\0OrvikProbe\0"; it is left unset only when both are empty.
        const QByteArray value = window.instance + '\0' + window.windowClass + '\0';
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            uint32_t(value.size()), value.constData());
    }
    if (window.pid)
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL,
                            32, 1, &window.pid);
    if (!window.type.isEmpty())
        setAtoms(id, "_NET_WM_WINDOW_TYPE", {window.type});
    if (!window.states.isEmpty())
        setAtoms(id, "_NET_WM_STATE", window.states);
    if (window.transientFor)
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR,
                            XCB_ATOM_WINDOW, 32, 1, &window.transientFor);
    if (!window.title.isEmpty())
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_NAME"),
                            atom("UTF8_STRING"), 8, uint32_t(window.title.size()), window.title.constData());
    const uint32_t deleteWindow = atom("WM_DELETE_WINDOW");
    // WM_DELETE_WINDOW is announced on every window, so a close by the window manager arrives as a
    // message that deleteRequests collects.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1,
                        &deleteWindow);
    // Mapping comes last so the window manager sees all the properties when the map request
    // arrives.
    xcb_map_window(m_connection, id);
    xcb_flush(m_connection);
    return id;
}

void XTestClient::destroy(std::uint32_t window)
{
    xcb_destroy_window(m_connection, window);
    xcb_flush(m_connection);
}

void XTestClient::setAtoms(std::uint32_t window, const QByteArray& property, const QList<QByteArray>& atoms)
{
    QList<uint32_t> values;
    for (const QByteArray& name : atoms)
        values.append(atom(name));
    // An empty list deletes the property rather than leaving it set with no items.
    if (values.isEmpty())
        xcb_delete_property(m_connection, window, atom(property));
    else
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(property), XCB_ATOM_ATOM, 32,
                            uint32_t(values.size()), values.constData());
    xcb_flush(m_connection);
}

void XTestClient::setRaw(std::uint32_t window, const QByteArray& property, const QByteArray& type, int format,
                         const QByteArray& bytes)
{
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(property), atom(type),
                        uint8_t(format), uint32_t(bytes.size() / (format / 8)), bytes.constData());
    xcb_flush(m_connection);
}

void XTestClient::setCardinals(std::uint32_t window, const QByteArray& property,
                               const QList<std::uint32_t>& values)
{
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(property), XCB_ATOM_CARDINAL, 32,
                        uint32_t(values.size()), values.constData());
    xcb_flush(m_connection);
}

void XTestClient::setRootWindowList(const QByteArray& property, const QList<std::uint32_t>& windows)
{
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, atom(property), XCB_ATOM_WINDOW, 32,
                        uint32_t(windows.size()), windows.constData());
    xcb_flush(m_connection);
}

std::uint32_t XTestClient::createFilledPixmap(int width, int height, std::uint32_t rgb)
{
    // The first screen of the setup provides the depth.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
    xcb_create_pixmap(m_connection, screen->root_depth, pixmap, m_root, uint16_t(width), uint16_t(height));
    const xcb_gcontext_t gc = xcb_generate_id(m_connection);
    const uint32_t foreground = rgb;
    xcb_create_gc(m_connection, gc, pixmap, XCB_GC_FOREGROUND, &foreground);
    const xcb_rectangle_t all{0, 0, uint16_t(width), uint16_t(height)};
    xcb_poly_fill_rectangle(m_connection, pixmap, gc, 1, &all);
    // The GC is needed only for the fill; the pixmap lives on until freed or until the connection
    // closes.
    xcb_free_gc(m_connection, gc);
    xcb_flush(m_connection);
    return pixmap;
}

int XTestClient::resourcesOfProcess(std::uint32_t pid, const QByteArray& type)
{
    const std::uint32_t wanted = atom(type);
    // Client 0 with the local-PID mask asks the X-Resource extension for the PID of every client
    // connection.
    const xcb_res_client_id_spec_t byPid{0, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    xcb_res_query_client_ids_reply_t* ids = xcb_res_query_client_ids_reply(
        m_connection, xcb_res_query_client_ids(m_connection, 1, &byPid), nullptr);
    if (!ids)
        return -1;
    QList<std::uint32_t> clients;
    for (auto it = xcb_res_query_client_ids_ids_iterator(ids); it.rem > 0;
         xcb_res_client_id_value_next(&it)) {
        // The PID is the first 32-bit word of each value; every connection of that process is
        // kept, and their counts are summed below.
        if (xcb_res_client_id_value_value_length(it.data) >= 1 &&
            *xcb_res_client_id_value_value(it.data) == pid)
            clients.append(it.data->spec.client);
    }
    std::free(ids);
    int count = 0;
    for (std::uint32_t client : std::as_const(clients)) {
        xcb_res_query_client_resources_reply_t* resources = xcb_res_query_client_resources_reply(
            m_connection, xcb_res_query_client_resources(m_connection, client), nullptr);
        if (!resources)
            continue; // gone meanwhile
        for (auto it = xcb_res_query_client_resources_types_iterator(resources); it.rem > 0;
             xcb_res_type_next(&it)) {
            if (it.data->resource_type == wanted)
                count += int(it.data->count);
        }
        std::free(resources);
    }
    // A process with no connection gives 0, not -1.
    return count;
}

void XTestClient::flush()
{
    xcb_flush(m_connection);
}

QList<std::uint32_t> XTestClient::deleteRequests()
{
    const uint32_t protocols = atom("WM_PROTOCOLS");
    const uint32_t deleteWindow = atom("WM_DELETE_WINDOW");
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // The 0x80 bit marks events sent with SendEvent, which is how a window manager delivers
        // WM_DELETE_WINDOW, so it is masked off.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (message->type == protocols && message->data.data32[0] == deleteWindow)
                m_deleteRequests.append(message->window);
        }
        std::free(event);
    }
    // The list only grows, so earlier requests stay in it and a window closed twice appears twice.
    return m_deleteRequests;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is checked before the deadline, so one that already holds succeeds even with a
    // timeout of 0; each round processes events for up to 20 ms, then sleeps 5 ms.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace orvik::test
