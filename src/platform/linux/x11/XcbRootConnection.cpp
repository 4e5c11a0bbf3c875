/*
 * Opens a private xcb connection and finds its screen's root window. It also finds Qt's own
 * connection and sends EWMH client messages to the root the way pagers do.
 */
#include "platform/linux/x11/XcbRootConnection.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstring>

namespace orvik::platform {

xcb_connection_t* qtXcbConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

XcbRootConnection connectToRoot(const QByteArray& displayName)
{
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    // xcb_connect returns an object even on failure, and that object must still be disconnected;
    // the caller then gets the empty struct with a null connection.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return {};
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps to the screen named in the display: ":0.1" gives screenNumber 1, so one step. Too few
    // screens leaves rem at 0.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return {};
    }
    return {connection, screens.data->root, screenNumber};
}

void sendToRoot(const XcbRootConnection& server, std::uint32_t type, std::uint32_t window,
                const std::array<std::uint32_t, 5>& data)
{
    xcb_client_message_event_t event;
    // Zeroed so that unused fields and padding go out as zeros.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::memcpy(event.data.data32, data.data(), sizeof event.data.data32);
    // Propagation is off, and the two substructure masks reach the window manager, which selects
    // them on the root.
    xcb_send_event(server.connection, 0, server.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(server.connection);
}

} // namespace orvik::platform
