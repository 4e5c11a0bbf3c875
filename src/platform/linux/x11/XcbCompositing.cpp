/*
 * Watches the X server over a connection of its own for a compositing manager (an owner of the
 * _NET_WM_CM_Sn selection) and for changes to the root background properties, and serves
 * background, screen and uncovered-area reads. The constructor selects XFixes selection events and
 * root property changes, then reads the current owner. A socket notifier drives pump(), which
 * drains events into handle() and, once bareBackground() has started it, into XcbTopWindows. Each
 * method that waits for a reply schedules another pump(), since the wait can pull queued events
 * off the socket. shared() builds one instance for the process, unconnected when Qt is not on xcb.
 */
#include "platform/linux/x11/XcbCompositing.h"

#include "platform/linux/x11/DisplayLoss.h"
#include "platform/linux/x11/RootBackground.h"
#include "platform/linux/x11/XcbReply.h"
#include "platform/linux/x11/XcbTopWindows.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>

namespace orvik::platform {

// An instance with no connection: the reading methods and pump() return early.
XcbCompositing::XcbCompositing(Unconnected)
    : Compositing(nullptr)
{}

XcbCompositing::XcbCompositing(const QByteArray& displayName, QObject* parent)
    : Compositing(parent)
{
    m_server = connectToRoot(displayName);
    xcb_connection_t* c = m_server.connection;
    if (!c) {
        // Without a server there is no compositor to see.
        m_active = false;
        return;
    }
    // The selection name carries the screen number, as _NET_WM_CM_S0 for screen 0.
    m_selection = internAtom(c, "_NET_WM_CM_S" + QByteArray::number(m_server.screenNumber));
    // Interned in the order rootBackgroundProperties lists them; handle() compares property events
    // against both.
    for (int i = 0; i < 2; ++i)
        m_backgroundAtoms[i] = internAtom(c, rootBackgroundProperties[i]);

    // XFixes answers nothing before its version is asked.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        XcbReply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
            c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
        // Below version 1 no selection events are selected and m_xfixesEvent is not set here;
        // readOwner() still gives the state at startup.
        if (version && version->major_version >= 1) {
            m_xfixesEvent = xfixes->first_event;
            xcb_xfixes_select_selection_input(c, m_server.root, m_selection,
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        }
    }
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Sets this connection's root event mask to property changes only; bareBackground() later
    // widens it.
    xcb_change_window_attributes(c, m_server.root, XCB_CW_EVENT_MASK, &mask);
    // Asked after the selection is watched, so no change falls in between.
    readOwner();

    // Events reach this connection only through its socket, which Qt's event loop does not
    // otherwise watch.
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &XcbCompositing::pump);
}

XcbCompositing::~XcbCompositing()
{
    // The notifier and the top-window tracker go before the connection they use is closed.
    delete m_notifier;
    m_topWindows.reset();
    if (m_server.connection)
        xcb_disconnect(m_server.connection);
}

XcbCompositing& XcbCompositing::shared()
{
    static XcbCompositing* compositing = [] {
        // Outside a GUI application, or on another Qt platform, there is no xcb server to share.
        const bool xcb = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
                         QGuiApplication::platformName() == QLatin1String("xcb");
        // Not a child of the application: it lives as long as the process.
        return xcb ? new XcbCompositing : new XcbCompositing(Unconnected{});
    }();
    return *compositing;
}

bool XcbCompositing::isActive() const
{
    return m_active;
}

void XcbCompositing::readOwner()
{
    xcb_connection_t* c = m_server.connection;
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr));
    // A reply read here may have pulled events off the socket, where the notifier no longer sees
    // them.
    QTimer::singleShot(0, this, &XcbCompositing::pump);
    // A failed reply counts as no compositor.
    setActive(owner && owner->owner != XCB_WINDOW_NONE);
}

void XcbCompositing::setActive(bool active)
{
    // Emits only on a real change, so repeated owner events do not send activeChanged again.
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
}

bool XcbCompositing::knowsPixmap()
{
    // Read once per background change: handle() clears m_pixmapKnown when either property changes,
    // and a zero id is cached as well.
    if (!m_pixmapKnown) {
        m_pixmap = rootBackgroundPixmap(m_server.connection, m_server.root);
        m_pixmapKnown = true;
    }
    return m_pixmap != 0;
}

QImage XcbCompositing::background(const QRect& area)
{
    xcb_connection_t* c = m_server.connection;
    if (!c || xcb_connection_has_error(c) || area.isEmpty())
        return {};
    // The cached id may name a pixmap freed since; readDrawableArea() then finds no geometry and
    // returns null.
    QImage image = knowsPixmap() ? readDrawableArea(c, m_pixmap, area) : QImage();
    QTimer::singleShot(0, this, &XcbCompositing::pump);
    return image;
}

QRegion XcbCompositing::bareBackground(const QRect& area, const QList<quint32>& ignoring)
{
    xcb_connection_t* c = m_server.connection;
    if (!c || xcb_connection_has_error(c) || area.isEmpty() || !knowsPixmap())
        return {};
    // Top windows are tracked from the first call on, adding substructure notifications on the
    // root, which report top-level windows being created, mapped, moved and destroyed.
    if (!m_topWindows) {
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, m_server.root, XCB_CW_EVENT_MASK, &mask);
        m_topWindows = std::make_unique<XcbTopWindows>(c, m_server.root);
        m_topWindows->start();
    }
    // Each failure above returns an empty region, the same as an area fully covered.
    const QRegion bare = QRegion(area).subtracted(m_topWindows->covered(ignoring));
    QTimer::singleShot(0, this, &XcbCompositing::pump);
    return bare;
}

QImage XcbCompositing::screen(const QRect& area)
{
    xcb_connection_t* c = m_server.connection;
    if (!c || xcb_connection_has_error(c) || area.isEmpty())
        return {};
    // Unlike background(), reads the root window itself rather than the published pixmap.
    QImage image = readDrawableArea(c, m_server.root, area);
    QTimer::singleShot(0, this, &XcbCompositing::pump);
    return image;
}

void XcbCompositing::pump()
{
    xcb_connection_t* c = m_server.connection;
    if (!c)
        return;
    bool windowsChanged = false;
    // Every event goes to both handlers: XcbTopWindows reports whether it changed the windows, and
    // handle() looks for the selection and property events.
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        windowsChanged = (m_topWindows && m_topWindows->handle(event)) || windowsChanged;
        handle(event);
        std::free(event);
    }
    // Checked after draining; disabling the notifier stops the dead socket from firing pump()
    // again.
    if (xcb_connection_has_error(c) && m_notifier) {
        DisplayLoss::connectionBroke();
        m_notifier->setEnabled(false);
    }
    // Once for however many windows a batch of events moved.
    if (windowsChanged)
        emit this->windowsChanged();
}

void XcbCompositing::handle(const void* raw)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(raw);
    // The high bit marks an event another client sent with SendEvent; masking it treats those like
    // the server's own.
    const uint8_t type = event->response_type & 0x7f;
    // XFixes events are numbered from the extension's first_event, so the selection notify is that
    // base plus its offset.
    if (m_xfixesEvent && type == m_xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto* notify = static_cast<const xcb_xfixes_selection_notify_event_t*>(raw);
        if (notify->selection != m_selection)
            return;
        // A new owner is named in the event; a window destroyed or a client gone leaves none.
        setActive(notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER &&
                  notify->owner != XCB_WINDOW_NONE);
        return;
    }
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto* notify = static_cast<const xcb_property_notify_event_t*>(raw);
        if (notify->window != m_server.root ||
            (notify->atom != m_backgroundAtoms[0] && notify->atom != m_backgroundAtoms[1]))
            return;
        // The next knowsPixmap() call reads the property again, so a cached id does not outlive a
        // change.
        m_pixmapKnown = false;
        emit backgroundChanged();
    }
}

} // namespace orvik::platform
