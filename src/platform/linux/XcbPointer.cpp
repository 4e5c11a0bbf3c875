#include "platform/linux/XcbPointer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdlib>

namespace orvik::platform {
namespace {

// Device-independent and native pixels coincide only when no screen is scaled.
bool screensUnscaled()
{
    const auto screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        if (screen->devicePixelRatio() != 1.0)
            return false;
    }
    return true;
}

} // namespace

XcbPointer::XcbPointer()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    m_root = screens.data ? screens.data->root : 0;
}

XcbPointer::~XcbPointer()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

XcbPointer& XcbPointer::shared()
{
    static XcbPointer pointer;
    return pointer;
}

std::optional<QPointF> XcbPointer::queryServer()
{
    if (!m_connection || !m_root || xcb_connection_has_error(m_connection))
        return std::nullopt;
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
    if (!reply)
        return std::nullopt;
    const QPointF position(reply->root_x, reply->root_y);
    std::free(reply);
    return position;
}

QPointF XcbPointer::position()
{
    if (screensUnscaled()) {
        if (const auto position = queryServer())
            return *position;
    }
    return QPointF(QCursor::pos());
}

} // namespace orvik::platform
