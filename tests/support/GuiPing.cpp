#include "GuiPing.h"

#include "XTestClient.h"

#include <QElapsedTimer>
#include <QHash>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <poll.h>

namespace orvik::test {

GuiPing::GuiPing(const QByteArray& display)
{
    m_connection = connectToDisplay(display, &m_root);
    if (xcb_connection_has_error(m_connection))
        return;
    m_protocols = internAtom(m_connection, "WM_PROTOCOLS");
    m_ping = internAtom(m_connection, "_NET_WM_PING");
    // The answers are sent to the root window, for whoever listens to its structure (as Qt sends
    // them) or its substructure (as window managers following the EWMH conventions expect).
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
}

GuiPing::~GuiPing()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool GuiPing::isConnected() const
{
    return m_connection && !xcb_connection_has_error(m_connection);
}

qint64 GuiPing::longestWaitMs(std::uint32_t window, int durationMs)
{
    if (!isConnected() || window == 0)
        return -1;
    QElapsedTimer clock;
    clock.start();
    QHash<std::uint32_t, qint64> unanswered; // stamp -> sent at
    qint64 longest = 0;
    qint64 nextPing = 0;
    std::uint32_t stamp = 1;
    const int fd = xcb_get_file_descriptor(m_connection);
    for (;;) {
        const qint64 now = clock.elapsed();
        const bool sending = now < durationMs;
        if (!sending && (unanswered.isEmpty() || now >= 2 * qint64(durationMs)))
            break;
        if (sending && now >= nextPing) {
            xcb_client_message_event_t ping = {};
            ping.response_type = XCB_CLIENT_MESSAGE;
            ping.format = 32;
            ping.window = window;
            ping.type = m_protocols;
            ping.data.data32[0] = m_ping;
            ping.data.data32[1] = stamp;
            ping.data.data32[2] = window;
            xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&ping));
            xcb_flush(m_connection);
            unanswered.insert(stamp++, now);
            nextPing = now + 20;
        }
        pollfd readable{fd, POLLIN, 0};
        ::poll(&readable, 1, 5);
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* answer = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if (answer->type == m_protocols && answer->data.data32[0] == m_ping &&
                    answer->data.data32[2] == window) {
                    const auto sent = unanswered.constFind(answer->data.data32[1]);
                    if (sent != unanswered.cend()) {
                        longest = std::max(longest, clock.elapsed() - *sent);
                        unanswered.erase(sent);
                    }
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(m_connection))
            return -1;
    }
    for (const qint64 sent : std::as_const(unanswered))
        longest = std::max(longest, clock.elapsed() - sent);
    return longest;
}

} // namespace orvik::test
