#include "platform/linux/x11/XcbPointer.h"

#include "platform/linux/x11/XcbRootConnection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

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

// Pointer motion and crossings that Qt reads for this application's own windows, in core or
// XInput 2 form.
class OwnWindowsMotion final : public QAbstractNativeEventFilter {
public:
    OwnWindowsMotion(int inputOpcode, std::function<void()> moved)
        : m_inputOpcode(inputOpcode)
        , m_moved(std::move(moved))
    {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || !message)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_MOTION_NOTIFY:
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY:
            m_moved();
            break;
        case XCB_GE_GENERIC: {
            const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
            if (generic->extension == m_inputOpcode &&
                (generic->event_type == XCB_INPUT_MOTION || generic->event_type == XCB_INPUT_ENTER ||
                 generic->event_type == XCB_INPUT_LEAVE))
                m_moved();
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    int m_inputOpcode;
    std::function<void()> m_moved;
};

} // namespace

XcbPointer::XcbPointer()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const XcbRootConnection server = connectToRoot();
    m_connection = server.connection;
    m_root = server.root;
    if (!m_connection)
        return;
    m_motionSelected = selectRawMotion();
    if (m_motionSelected) {
        m_notifier =
            std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
        m_notifier->setEnabled(false);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                         [this] { socketReadable(); });
        m_ownWindowsFilter = std::make_unique<OwnWindowsMotion>(m_inputOpcode, [this] {
            if (m_moved)
                reportMotion();
        });
        QCoreApplication::instance()->installNativeEventFilter(m_ownWindowsFilter.get());
    }
}

XcbPointer::~XcbPointer()
{
    if (m_ownWindowsFilter && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(m_ownWindowsFilter.get());
    m_ownWindowsFilter.reset();
    m_notifier.reset();
    if (m_connection)
        xcb_disconnect(m_connection);
}

XcbPointer& XcbPointer::shared()
{
    static XcbPointer pointer;
    return pointer;
}

bool XcbPointer::selectRawMotion()
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(m_connection, &xcb_input_id);
    if (!extension || !extension->present)
        return false;
    m_inputOpcode = extension->major_opcode;
    // Raw events reach the root window whatever grabs are active from XInput 2.1 on; the server
    // enables XI2 for a client only after it states the version it speaks.
    xcb_input_xi_query_version_reply_t* version = xcb_input_xi_query_version_reply(
        m_connection, xcb_input_xi_query_version(m_connection, 2, 2), nullptr);
    if (!version)
        return false;
    const bool recent =
        version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1);
    std::free(version);
    if (!recent)
        return false;
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_MOTION};
    xcb_generic_error_t* error = xcb_request_check(
        m_connection, xcb_input_xi_select_events_checked(m_connection, m_root, 1, &mask.head));
    if (error) {
        std::free(error);
        return false;
    }
    return true;
}

bool XcbPointer::drainEvents(bool readSocket)
{
    bool moved = false;
    // Only raw motion is selected on this connection; anything else is an error reply to a
    // request that had none, and tells nothing about the pointer.
    while (xcb_generic_event_t* event =
               readSocket ? xcb_poll_for_event(m_connection) : xcb_poll_for_queued_event(m_connection)) {
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC)
            moved = true;
        std::free(event);
    }
    return moved;
}

void XcbPointer::socketReadable()
{
    if (drainEvents(true) && m_moved)
        reportMotion();
}

void XcbPointer::reportMotion()
{
    m_notifier->setEnabled(false);
    std::function<void()> moved = std::move(m_moved);
    m_moved = nullptr;
    if (moved)
        moved();
}

bool XcbPointer::canReportMotion() const
{
    return m_motionSelected && !xcb_connection_has_error(m_connection);
}

void XcbPointer::notifyOnNextMotion(std::function<void()> moved)
{
    if (!m_motionSelected)
        return;
    m_moved = std::move(moved);
    // Motion that came in after the last position was read is already on the socket, where the
    // notifier would not report it again.
    if (drainEvents(true) || xcb_connection_has_error(m_connection)) {
        m_notifier->setEnabled(false);
        QMetaObject::invokeMethod(
            m_notifier.get(),
            [this] {
                if (m_moved)
                    reportMotion();
            },
            Qt::QueuedConnection);
        return;
    }
    m_notifier->setEnabled(true);
}

void XcbPointer::cancelMotionNotification()
{
    m_moved = nullptr;
    if (m_notifier)
        m_notifier->setEnabled(false);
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
    // Motion that reached the queue before this reply is part of the position just read; drop
    // it, so it neither piles up nor wakes anyone for a move already seen.
    if (m_motionSelected)
        drainEvents(false);
    return position;
}

QPointF XcbPointer::position()
{
    if (screensUnscaled()) {
        if (const auto position = queryServer())
            return *position;
    }
    // Nothing reads the socket on this path: keep the motion of a moving pointer from piling up.
    if (m_motionSelected)
        drainEvents(true);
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
