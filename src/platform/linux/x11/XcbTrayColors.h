#pragma once

#include "platform/TrayColors.h"
#include "platform/linux/x11/XcbRootConnection.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>

class QSocketNotifier;

namespace orvik::platform {

// The colours an XEmbed system tray names for its icons, over a connection of our own.
//
// The tray is the owner of the selection "_NET_SYSTEM_TRAY_S<screen>"; it names the colours in
// _NET_SYSTEM_TRAY_COLORS on its window (foreground, error, warning and success, each as three
// 16-bit components), and announces itself with a MANAGER message to the root window when it
// starts. Its window's property and destruction are followed from the moment it is found.
//
// Nothing here waits for the server: every question (the atoms, the selection's owner, the
// property) is sent and its answer taken when the socket brings it. One question of each kind is
// under way at a time; a change heard meanwhile asks again once the answer is in, so an older
// answer never lands after a newer one.
class XcbTrayColors final : public TrayColors {
    Q_OBJECT

public:
    // Connects to the named display (empty: $DISPLAY). Without a connection no tray is known.
    explicit XcbTrayColors(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~XcbTrayColors() override;

    // The process-wide instance, over $DISPLAY.
    static XcbTrayColors& shared();

    std::optional<std::uint32_t> iconColor() const override { return m_color; }

private:
    // A question to the server whose answer has not been taken yet.
    struct Question {
        unsigned int sequence = 0;
        bool underWay = false;
        // Asked again while under way: the answer is stale, and the question is sent again.
        bool again = false;
    };

    void pump();
    void handle(const void* event);
    void takeAnswers();
    void askOwner();
    void askColors();
    void setColor(std::optional<std::uint32_t> color);

    XcbRootConnection m_server;
    QSocketNotifier* m_notifier = nullptr;
    // _NET_SYSTEM_TRAY_S<screen>, _NET_SYSTEM_TRAY_COLORS, MANAGER; 0 until interned.
    std::array<std::uint32_t, 3> m_atoms{};
    std::array<Question, 3> m_atomQuestions{};
    Question m_ownerQuestion;
    Question m_colorsQuestion;
    // The window the colours were last asked of: an answer about a tray gone since is dropped.
    std::uint32_t m_colorsAskedOf = 0;
    // The tray's window, whose events are followed; 0 while none is known.
    std::uint32_t m_owner = 0;
    std::optional<std::uint32_t> m_color;
};

} // namespace orvik::platform
