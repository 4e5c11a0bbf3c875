#pragma once

#include "platform/PointerMotion.h"

#include <QPointF>

#include <functional>
#include <memory>
#include <optional>

class QAbstractNativeEventFilter;
class QSocketNotifier;
struct xcb_connection_t;

namespace orvik::platform {

// Reads the pointer position for the dock tick, and wakes the tick when the pointer moves. It
// asks the X server over a connection of its own: QCursor::pos() goes through Qt's event-reader
// thread, and the thread hand-offs of that round trip cost more than the question itself.
// Motion comes as XInput2 raw motion selected on the root window, which the server sends for
// every device whichever window has the pointer or a grab. A warped pointer moves no device and
// sends no raw motion, so pointer motion over the root window and over this application's own
// windows (which Qt reads) wakes the tick as well. Falls back to QCursor::pos() where there is no
// X display or the screens are scaled, and reports no motion where the server lacks XInput 2.1.
class XcbPointer final : public PointerMotion {
public:
    XcbPointer();
    ~XcbPointer() override;
    XcbPointer(const XcbPointer&) = delete;
    XcbPointer& operator=(const XcbPointer&) = delete;

    // The pointer in the same coordinates as QCursor::pos().
    QPointF position();
    // Whether any pointer button is down, as the server sees it now; none without a server.
    // Qt only knows the buttons of the events it was sent, which a lost grab leaves stale.
    std::optional<bool> isButtonHeld();

    bool canReportMotion() const override;
    void notifyOnNextMotion(std::function<void()> moved) override;
    void cancelMotionNotification() override;

    static XcbPointer& shared();

private:
    std::optional<QPointF> queryServer();
    bool selectRawMotion();
    // Reads what the server sent; true when a motion event was among it.
    bool drainEvents(bool readSocket);
    void socketReadable();
    void reportMotion();

    xcb_connection_t* m_connection = nullptr;
    unsigned int m_root = 0;
    bool m_motionSelected = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QAbstractNativeEventFilter> m_ownWindowsFilter;
    int m_inputOpcode = -1;
    std::function<void()> m_moved;
};

} // namespace orvik::platform
