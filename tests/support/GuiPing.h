#pragma once

#include <QByteArray>

#include <cstdint>

struct xcb_connection_t;

namespace orvik::test {

// How long another program's GUI thread keeps its X events waiting, seen from outside: Qt answers
// the window manager's _NET_WM_PING on the GUI thread, so a ping sent to one of its windows comes
// back only once that thread runs its event loop again.
class GuiPing {
public:
    // Connects to $DISPLAY (or `display`).
    explicit GuiPing(const QByteArray& display = {});
    ~GuiPing();
    GuiPing(const GuiPing&) = delete;
    GuiPing& operator=(const GuiPing&) = delete;

    bool isConnected() const;
    // Pings `window` every 20 ms for `durationMs` and returns the longest wait of one ping for its
    // answer; a ping still unanswered at the end counts until then (and at most `durationMs` more
    // are waited for it). -1 when nothing could be sent.
    qint64 longestWaitMs(std::uint32_t window, int durationMs);

private:
    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_protocols = 0;
    std::uint32_t m_ping = 0;
};

} // namespace orvik::test
