#include "platform/linux/XcbWindowSystem.h"

#include "platform/linux/XcbRootConnection.h"

#include <QSocketNotifier>
#include <QTimer>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvik::platform {

namespace {

constexpr std::array<const char*, XcbWindowSystem::atomCount> atomNames = {
    "_NET_CLIENT_LIST",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_ACTIVE_WINDOW",
    "_NET_CLOSE_WINDOW",
    "_NET_WM_PID",
    "_NET_WM_NAME",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_WINDOW_TYPE_DND",
    "WM_CHANGE_STATE",
    "UTF8_STRING",
    "_GTK_APPLICATION_ID",
    "_KDE_NET_WM_DESKTOP_FILE",
};

// The EWMH and ICCCM properties are read here by hand rather than with xcb-ewmh and xcb-icccm.
// xcb-ewmh fetches each property whole (its length is UINT_MAX), while other clients can write
// what they like into their windows' properties, so every read here is capped; it knows nothing
// of _GTK_APPLICATION_ID or _KDE_NET_WM_DESKTOP_FILE, and interns some eighty atoms at start
// where we need twenty-odd. xcb-icccm would only split WM_CLASS. What they would spare us is
// Reply below.
// Upper bounds of what we read of each property, in 32-bit units.
constexpr uint32_t maxListLength = 1u << 16;
constexpr uint32_t maxTextLength = 256;
constexpr uint32_t maxAtomListLength = 64;

// ICCCM IconicState, for WM_CHANGE_STATE.
constexpr uint32_t iconicState = 3;

struct Reply {
    xcb_get_property_reply_t* reply = nullptr;
    Reply() = default;
    explicit Reply(xcb_get_property_reply_t* r)
        : reply(r)
    {}
    Reply(Reply&& other) noexcept
        : reply(std::exchange(other.reply, nullptr))
    {}
    Reply& operator=(Reply&& other) noexcept
    {
        std::swap(reply, other.reply);
        return *this;
    }
    ~Reply() { std::free(reply); }

    int length() const { return reply ? xcb_get_property_value_length(reply) : 0; }
    const char* bytes() const
    {
        return reply ? static_cast<const char*>(xcb_get_property_value(reply)) : nullptr;
    }
    // The value as 32-bit items (CARDINAL, WINDOW, ATOM lists).
    std::vector<uint32_t> items() const
    {
        std::vector<uint32_t> values;
        if (!reply || reply->format != 32)
            return values;
        values.resize(size_t(length()) / sizeof(uint32_t));
        if (!values.empty())
            std::memcpy(values.data(), bytes(), values.size() * sizeof(uint32_t));
        return values;
    }
    QString text() const
    {
        if (!reply || reply->format != 8 || length() == 0)
            return {};
        // Some clients include the terminating NUL in the length.
        QByteArray raw(bytes(), length());
        const qsizetype nul = raw.indexOf('\0');
        if (nul >= 0)
            raw.truncate(nul);
        return QString::fromUtf8(raw);
    }
};

Reply takeReply(xcb_connection_t* connection, xcb_get_property_cookie_t cookie)
{
    xcb_generic_error_t* error = nullptr;
    Reply reply(xcb_get_property_reply(connection, cookie, &error));
    std::free(error);
    return reply;
}

} // namespace

XcbWindowSystem::XcbWindowSystem(const QByteArray& displayName, QObject* parent)
    : WindowSystem(parent)
{
    const XcbRootConnection server = connectToRoot(displayName);
    if (!server.connection)
        return;
    m_connection = server.connection;
    m_root = server.root;

    std::array<xcb_intern_atom_cookie_t, atomCount> cookies{};
    for (int i = 0; i < atomCount; ++i)
        cookies[i] = xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(atomNames[i])), atomNames[i]);
    for (int i = 0; i < atomCount; ++i) {
        if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookies[i], nullptr)) {
            m_atoms[i] = reply->atom;
            std::free(reply);
        }
    }
    if (m_atoms[netClientList] == XCB_ATOM_NONE) {
        dropConnection();
        return;
    }

    // The X-Resource extension names the process behind a window from the server's side of its
    // connection, which clients can't get wrong; many never set _NET_WM_PID at all.
    const xcb_query_extension_reply_t* resource = xcb_get_extension_data(m_connection, &xcb_res_id);
    m_hasResourceExtension = resource && resource->present;

    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);

    m_publishTimer = new QTimer(this);
    m_publishTimer->setSingleShot(true);
    m_publishTimer->setInterval(0);
    connect(m_publishTimer, &QTimer::timeout, this, &XcbWindowSystem::publishPending);

    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &XcbWindowSystem::readSocket);
}

XcbWindowSystem::~XcbWindowSystem()
{
    dropConnection();
}

void XcbWindowSystem::dropConnection()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
    m_watched.clear();
}

bool XcbWindowSystem::isAvailable() const
{
    return m_connection && !xcb_connection_has_error(m_connection);
}

QList<std::uint32_t> XcbWindowSystem::readWindowList(int atom)
{
    QList<std::uint32_t> ids;
    if (!isAvailable() || m_atoms[atom] == XCB_ATOM_NONE)
        return ids;
    const Reply reply = takeReply(m_connection, xcb_get_property(m_connection, 0, m_root, m_atoms[atom],
                                                                 XCB_ATOM_WINDOW, 0, maxListLength));
    scheduleQueuedEvents();
    for (uint32_t id : reply.items()) {
        if (id != XCB_WINDOW_NONE)
            ids.append(id);
    }
    return ids;
}

QList<WindowInfo> XcbWindowSystem::windows()
{
    const QList<std::uint32_t> ids = readWindowList(netClientList);
    if (ids.isEmpty() || !isAvailable()) {
        m_watched.clear();
        return {};
    }

    // Listen to every new window before reading it, so a change made after the read is
    // reported; windows that left the list are forgotten.
    QSet<std::uint32_t> present(ids.begin(), ids.end());
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    for (std::uint32_t id : ids) {
        if (!m_watched.contains(id))
            xcb_change_window_attributes(m_connection, id, XCB_CW_EVENT_MASK, &mask);
    }
    m_watched = present;

    struct Cookies {
        xcb_get_property_cookie_t pid, wmClass, type, state, transientFor, gtkId, kdeFile, netName, name;
        xcb_res_query_client_ids_cookie_t owner;
    };
    std::vector<Cookies> cookies;
    cookies.reserve(size_t(ids.size()));
    const auto get = [this](uint32_t window, uint32_t property, uint32_t type, uint32_t length) {
        return xcb_get_property(m_connection, 0, window, property, type, 0, length);
    };
    for (std::uint32_t id : ids) {
        Cookies c;
        c.pid = get(id, m_atoms[netWmPid], XCB_ATOM_CARDINAL, 1);
        c.wmClass = get(id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, maxTextLength);
        c.type = get(id, m_atoms[netWmWindowType], XCB_ATOM_ATOM, maxAtomListLength);
        c.state = get(id, m_atoms[netWmState], XCB_ATOM_ATOM, maxAtomListLength);
        c.transientFor = get(id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
        c.gtkId = get(id, m_atoms[gtkApplicationId], XCB_GET_PROPERTY_TYPE_ANY, maxTextLength);
        c.kdeFile = get(id, m_atoms[kdeNetWmDesktopFile], XCB_GET_PROPERTY_TYPE_ANY, maxTextLength);
        c.netName = get(id, m_atoms[netWmName], XCB_GET_PROPERTY_TYPE_ANY, maxTextLength);
        c.name = get(id, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, maxTextLength);
        if (m_hasResourceExtension) {
            const xcb_res_client_id_spec_t spec{id, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            c.owner = xcb_res_query_client_ids(m_connection, 1, &spec);
        }
        cookies.push_back(c);
    }

    QList<WindowInfo> result;
    result.reserve(ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const Cookies& c = cookies[size_t(i)];
        xcb_generic_error_t* error = nullptr;
        Reply pid(xcb_get_property_reply(m_connection, c.pid, &error));
        const bool vanished = error != nullptr;
        std::free(error);
        Reply wmClass = takeReply(m_connection, c.wmClass);
        Reply type = takeReply(m_connection, c.type);
        Reply state = takeReply(m_connection, c.state);
        Reply transientFor = takeReply(m_connection, c.transientFor);
        Reply gtkId = takeReply(m_connection, c.gtkId);
        Reply kdeFile = takeReply(m_connection, c.kdeFile);
        Reply netName = takeReply(m_connection, c.netName);
        Reply name = takeReply(m_connection, c.name);
        qint64 ownerPid = 0;
        if (m_hasResourceExtension) {
            xcb_generic_error_t* ownerError = nullptr;
            if (xcb_res_query_client_ids_reply_t* owner =
                    xcb_res_query_client_ids_reply(m_connection, c.owner, &ownerError)) {
                for (auto it = xcb_res_query_client_ids_ids_iterator(owner); it.rem > 0;
                     xcb_res_client_id_value_next(&it)) {
                    if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                        xcb_res_client_id_value_value_length(it.data) >= 1)
                        ownerPid = *xcb_res_client_id_value_value(it.data);
                }
                std::free(owner);
            }
            std::free(ownerError);
        }
        if (vanished)
            continue;

        WindowInfo info;
        info.id = ids[i];
        info.pid = ownerPid;
        if (const auto values = pid.items(); !values.empty() && info.pid == 0)
            info.pid = values.front();
        if (wmClass.reply && wmClass.reply->format == 8 && wmClass.length() > 0) {
            const QByteArray raw(wmClass.bytes(), wmClass.length());
            const QList<QByteArray> parts = raw.split('\0');
            info.wmInstance = QString::fromLocal8Bit(parts.value(0));
            info.wmClass = QString::fromLocal8Bit(parts.value(1));
        }
        for (uint32_t atom : type.items()) {
            WindowType known = WindowType::unset;
            if (atom == m_atoms[netWmWindowTypeNormal])
                known = WindowType::normal;
            else if (atom == m_atoms[netWmWindowTypeDialog])
                known = WindowType::dialog;
            else if (atom == m_atoms[netWmWindowTypeUtility])
                known = WindowType::utility;
            else if (atom == m_atoms[netWmWindowTypeToolbar])
                known = WindowType::toolbar;
            else if (atom == m_atoms[netWmWindowTypeMenu])
                known = WindowType::menu;
            else if (atom == m_atoms[netWmWindowTypeSplash])
                known = WindowType::splash;
            else if (atom == m_atoms[netWmWindowTypeDock])
                known = WindowType::dock;
            else if (atom == m_atoms[netWmWindowTypeDesktop])
                known = WindowType::desktop;
            else if (atom == m_atoms[netWmWindowTypeNotification])
                known = WindowType::notification;
            else if (atom == m_atoms[netWmWindowTypeDropdownMenu] ||
                     atom == m_atoms[netWmWindowTypePopupMenu] || atom == m_atoms[netWmWindowTypeTooltip] ||
                     atom == m_atoms[netWmWindowTypeCombo] || atom == m_atoms[netWmWindowTypeDnd])
                known = WindowType::other;
            // The list is in order of preference; the first type we know decides.
            if (known != WindowType::unset && atom != XCB_ATOM_NONE) {
                info.type = known;
                break;
            }
        }
        for (uint32_t atom : state.items()) {
            if (atom == XCB_ATOM_NONE)
                continue;
            if (atom == m_atoms[netWmStateHidden])
                info.hidden = true;
            else if (atom == m_atoms[netWmStateSkipTaskbar])
                info.skipTaskbar = true;
        }
        if (const auto values = transientFor.items(); !values.empty())
            info.transientFor = values.front();
        info.gtkApplicationId = gtkId.text();
        info.kdeDesktopFile = kdeFile.text();
        info.title = netName.text();
        if (info.title.isEmpty())
            info.title = name.text();
        result.append(info);
    }
    scheduleQueuedEvents();
    return result;
}

QList<std::uint32_t> XcbWindowSystem::stackingOrder()
{
    return readWindowList(netClientListStacking);
}

std::uint32_t XcbWindowSystem::activeWindow()
{
    const QList<std::uint32_t> ids = readWindowList(netActiveWindow);
    return ids.isEmpty() ? 0 : ids.front();
}

void XcbWindowSystem::sendToRoot(int messageAtom, std::uint32_t window,
                                 const std::array<std::uint32_t, 5>& data)
{
    if (!isAvailable() || window == 0 || m_atoms[messageAtom] == XCB_ATOM_NONE)
        return;
    XcbRootConnection server;
    server.connection = m_connection;
    server.root = m_root;
    platform::sendToRoot(server, m_atoms[messageAtom], window, data);
}

void XcbWindowSystem::activateWindow(std::uint32_t window)
{
    sendToRoot(netActiveWindow, window, {ewmhSourcePager, XCB_CURRENT_TIME, 0, 0, 0});
}

void XcbWindowSystem::closeWindow(std::uint32_t window)
{
    sendToRoot(netCloseWindow, window, {XCB_CURRENT_TIME, ewmhSourcePager, 0, 0, 0});
}

void XcbWindowSystem::minimizeWindow(std::uint32_t window)
{
    sendToRoot(wmChangeState, window, {iconicState, 0, 0, 0, 0});
}

void XcbWindowSystem::readSocket()
{
    if (!m_connection)
        return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        handleEvent(event);
        std::free(event);
    }
    if (xcb_connection_has_error(m_connection)) {
        // The display went away: from now on there are no windows; tell readers once.
        dropConnection();
        m_windowsDirty = true;
        m_activeDirty = true;
    }
    if ((m_windowsDirty || m_activeDirty) && m_publishTimer)
        m_publishTimer->start();
}

void XcbWindowSystem::scheduleQueuedEvents()
{
    // Awaiting a reply may have pulled events into xcb's queue, where the socket notifier
    // cannot see them; look at them once control is back in the event loop.
    if (m_publishTimer && !m_publishTimer->isActive())
        m_publishTimer->start();
}

void XcbWindowSystem::handleEvent(const void* rawEvent)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(rawEvent);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return;
    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    const uint32_t atom = notify->atom;
    if (notify->window == m_root) {
        if (atom == m_atoms[netClientList])
            m_windowsDirty = true;
        else if (atom == m_atoms[netActiveWindow])
            m_activeDirty = true;
        return;
    }
    if (atom == m_atoms[netWmState] || atom == XCB_ATOM_WM_CLASS || atom == m_atoms[netWmWindowType] ||
        atom == XCB_ATOM_WM_TRANSIENT_FOR || atom == m_atoms[netWmPid] || atom == m_atoms[gtkApplicationId] ||
        atom == m_atoms[kdeNetWmDesktopFile])
        m_windowsDirty = true;
}

void XcbWindowSystem::publishPending()
{
    if (m_connection) {
        while (xcb_generic_event_t* event = xcb_poll_for_queued_event(m_connection)) {
            handleEvent(event);
            std::free(event);
        }
    }
    const bool windowsDirty = std::exchange(m_windowsDirty, false);
    const bool activeDirty = std::exchange(m_activeDirty, false);
    if (windowsDirty)
        emit windowsChanged();
    if (activeDirty)
        emit activeWindowChanged();
}

} // namespace orvik::platform
