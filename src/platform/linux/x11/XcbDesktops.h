#pragma once

#include "platform/Desktops.h"

#include <QByteArray>

#include <memory>

struct xcb_connection_t;
class QSocketNotifier;

namespace orvik::platform {

// Desktops of an EWMH window manager, read from the root window's _NET_CURRENT_DESKTOP over a
// connection of our own. The EWMH index starts at 0, so the id is the index plus one.
class XcbDesktops final : public Desktops {
    Q_OBJECT

public:
    // Connects to the named display (empty: $DISPLAY). A failed connection has no desktops.
    explicit XcbDesktops(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~XcbDesktops() override;

    // The backend for this session: an X11 connection when the application draws through xcb,
    // none offscreen or under Wayland, where no desktop ids can be had.
    static std::unique_ptr<XcbDesktops> createForSession(QObject* parent = nullptr);

    bool isAvailable() const override;
    std::optional<std::uint64_t> currentDesktopID() const override;

private:
    void readEvents();
    void handleQueuedEvents();
    void publishIfChanged();

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_currentDesktopAtom = 0;
    QSocketNotifier* m_notifier = nullptr;
    std::optional<std::uint64_t> m_lastPublished;
};

} // namespace orvik::platform
