/*
 * Follows the window manager's current desktop over an xcb connection of its own. The constructor
 * connects, interns _NET_CURRENT_DESKTOP, selects property changes on the root and hands the
 * socket to a QSocketNotifier. readEvents drains events when the socket is readable, and
 * handleQueuedEvents drains those a property read has already pulled into xcb's queue. Both call
 * publishIfChanged only for a change of that property on the root. publishIfChanged emits
 * currentDesktopChanged only when a fresh reading differs from m_lastPublished.
 */
#include "platform/linux/x11/XcbDesktops.h"

#include "platform/linux/x11/DisplayLoss.h"
#include "platform/linux/x11/XcbRootConnection.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace orvik::platform {

namespace {

constexpr char currentDesktopAtomName[] = "_NET_CURRENT_DESKTOP";

} // namespace

XcbDesktops::XcbDesktops(const QByteArray& displayName, QObject* parent)
    : Desktops(parent) {
    const XcbRootConnection server = connectToRoot(displayName);
    // With no connection, m_connection stays null, so isAvailable is false and every reading is
    // nullopt.
    if (!server.connection)
        return;
    m_connection = server.connection;
    m_root = server.root;

    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(
        m_connection, 0, static_cast<uint16_t>(std::strlen(currentDesktopAtomName)), currentDesktopAtomName);
    if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookie, nullptr)) {
        m_currentDesktopAtom = reply->atom;
        std::free(reply);
    }
    // A failed intern reply leaves the atom at none; the connection is then dropped so the object
    // reports itself unavailable.
    if (m_currentDesktopAtom == XCB_ATOM_NONE) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }

    // Property changes on the root window tell us when the window manager switches desktops.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);

    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &XcbDesktops::readEvents);
    // Seeded with the reading at start, so the starting desktop is never announced, only later
    // changes.
    m_lastPublished = currentDesktopID();
}

XcbDesktops::~XcbDesktops() {
    delete m_notifier;
    if (m_connection)
        xcb_disconnect(m_connection);
}

std::unique_ptr<XcbDesktops> XcbDesktops::createForSession(QObject* parent) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    return std::make_unique<XcbDesktops>(QByteArray(), parent);
}

bool XcbDesktops::isAvailable() const {
    return m_connection && !xcb_connection_has_error(m_connection);
}

std::optional<std::uint64_t> XcbDesktops::currentDesktopID() const {
    if (!isAvailable())
        return std::nullopt;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(m_connection, 0, m_root, m_currentDesktopAtom, XCB_ATOM_CARDINAL, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);

    // Reading a reply may have pulled events into xcb's queue, where the socket notifier
    // cannot see them; look at them once control is back in the event loop.
    QTimer::singleShot(0, const_cast<XcbDesktops*>(this), &XcbDesktops::handleQueuedEvents);

    if (!reply)
        return std::nullopt;
    std::optional<std::uint64_t> id;
    // A missing property, another type or fewer than four bytes gives nullopt. For example, index
    // 2 gives id 3, so a valid id is never 0.
    if (reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
        xcb_get_property_value_length(reply) >= 4) {
        uint32_t index = 0;
        std::memcpy(&index, xcb_get_property_value(reply), sizeof index);
        id = std::uint64_t(index) + 1;
    }
    std::free(reply);
    return id;
}

void XcbDesktops::readEvents() {
    bool changed = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // Masking with 0x7f clears the bit marking events sent by SendEvent, so synthetic
        // notifications count as well.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            changed = changed || (notify->window == m_root && notify->atom == m_currentDesktopAtom);
        }
        std::free(event);
    }
    // Checked after draining, because polling returns null on a broken connection as well. The
    // notifier is disabled so a dead socket stops waking the loop.
    if (xcb_connection_has_error(m_connection)) {
        DisplayLoss::connectionBroke();
        m_notifier->setEnabled(false);
        return;
    }
    if (changed)
        publishIfChanged();
}

void XcbDesktops::handleQueuedEvents() {
    if (!isAvailable())
        return;
    bool changed = false;
    // Unlike xcb_poll_for_event, this does not read the socket; it only takes what a reply read
    // already queued.
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(m_connection)) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            changed = changed || (notify->window == m_root && notify->atom == m_currentDesktopAtom);
        }
        std::free(event);
    }
    if (changed)
        publishIfChanged();
}

void XcbDesktops::publishIfChanged() {
    const std::optional<std::uint64_t> id = currentDesktopID();
    // Two nullopt readings compare equal, so a lost connection is announced once, not on every
    // change.
    if (id == m_lastPublished)
        return;
    m_lastPublished = id;
    emit currentDesktopChanged();
}

} // namespace orvik::platform
