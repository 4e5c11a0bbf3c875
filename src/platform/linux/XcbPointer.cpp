#include "platform/linux/XcbPointer.h"

#include "platform/linux/XcbRootConnection.h"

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
    const XcbRootConnection server = connectToRoot();
    m_connection = server.connection;
    m_root = server.root;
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

std::optional<bool> XcbPointer::isButtonHeld()
{
    if (!m_connection || !m_root || xcb_connection_has_error(m_connection))
        return std::nullopt;
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
    if (!reply)
        return std::nullopt;
    const bool held = (reply->mask & (XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 |
                                      XCB_KEY_BUT_MASK_BUTTON_3 | XCB_KEY_BUT_MASK_BUTTON_4 |
                                      XCB_KEY_BUT_MASK_BUTTON_5)) != 0;
    std::free(reply);
    return held;
}

} // namespace orvik::platform
