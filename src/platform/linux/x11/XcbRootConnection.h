#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>

struct xcb_connection_t;

namespace orvik::platform {

// A private connection to an X server and the root window of its default screen.
struct XcbRootConnection {
    xcb_connection_t* connection = nullptr;
    std::uint32_t root = 0;
    // The number of that screen on the display, as in ":0.1".
    int screenNumber = 0;
};

// Qt's own connection to the display, null without a Qt application on the xcb platform.
xcb_connection_t* qtXcbConnection();

// Connects to `displayName` ($DISPLAY when empty). Returns a null connection, never a broken
// one, when the server can't be reached or names no such screen.
XcbRootConnection connectToRoot(const QByteArray& displayName = {});

// EWMH source indication of a pager or taskbar: window managers honour such requests even
// when they would refuse a focus change an application asks for itself.
constexpr std::uint32_t ewmhSourcePager = 2;
// The _NET_WM_DESKTOP value of a window shown on every desktop.
constexpr std::uint32_t ewmhAllDesktops = 0xFFFFFFFF;

// Sends the EWMH client message `type` about `window` to the root window, as pagers and
// taskbars ask the window manager for things, and flushes it.
void sendToRoot(const XcbRootConnection& server, std::uint32_t type, std::uint32_t window,
                const std::array<std::uint32_t, 5>& data);

} // namespace orvik::platform
