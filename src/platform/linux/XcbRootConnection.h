#pragma once

#include <QByteArray>

#include <cstdint>

struct xcb_connection_t;

namespace orvik::platform {

// A private connection to an X server and the root window of its default screen.
struct XcbRootConnection {
    xcb_connection_t* connection = nullptr;
    std::uint32_t root = 0;
};

// Connects to `displayName` ($DISPLAY when empty). Returns a null connection, never a broken
// one, when the server can't be reached or names no such screen.
XcbRootConnection connectToRoot(const QByteArray& displayName = {});

} // namespace orvik::platform
