#pragma once

#include <QPointF>

#include <optional>

struct xcb_connection_t;

namespace orvik::platform {

// Reads the pointer position sixty times a second for the dock tick. It asks the X server
// over a connection of its own: QCursor::pos() goes through Qt's event-reader thread, and the
// thread hand-offs of that round trip cost more than the question itself. Falls back to
// QCursor::pos() where there is no X display or the screens are scaled.
class XcbPointer {
public:
    XcbPointer();
    ~XcbPointer();
    XcbPointer(const XcbPointer&) = delete;
    XcbPointer& operator=(const XcbPointer&) = delete;

    // The pointer in the same coordinates as QCursor::pos().
    QPointF position();
    // Whether any pointer button is down, as the server sees it now; none without a server.
    // Qt only knows the buttons of the events it was sent, which a lost grab leaves stale.
    std::optional<bool> isButtonHeld();

    static XcbPointer& shared();

private:
    std::optional<QPointF> queryServer();

    xcb_connection_t* m_connection = nullptr;
    unsigned int m_root = 0;
};

} // namespace orvik::platform
