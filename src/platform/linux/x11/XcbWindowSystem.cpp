#include "platform/linux/x11/XcbWindowSystem.h"

#include "platform/OutsideText.h"
#include "platform/linux/x11/DisplayLoss.h"
#include "platform/linux/x11/XcbReply.h"
#include "platform/linux/x11/XcbRootConnection.h"

#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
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
// of _GTK_APPLICATION_ID or _KDE_NET_WM_DESKTOP_FILE, interns some eighty atoms at start where
// we need twenty-odd, and its replies are awaited one by one. xcb-icccm would only split
// WM_CLASS.
// Upper bounds of what we read of each property, in 32-bit units.
constexpr uint32_t maxListLength = 1u << 16;
constexpr uint32_t maxTextLength = 256;
constexpr uint32_t maxAtomListLength = 64;

// ICCCM IconicState, for WM_CHANGE_STATE.
constexpr uint32_t iconicState = 3;

// The root's lists read by every read, in the order asked.
enum RootList : int { clientListRoot, stackingRoot, activeRoot, rootListCount };

// What is asked of each window, in the order asked: its properties, then (with the X-Resource
// extension) the process behind it.
enum WindowRequest : int {
    pidRequest,
    classRequest,
    typeRequest,
    stateRequest,
    transientForRequest,
    gtkIdRequest,
    kdeFileRequest,
    netNameRequest,
    nameRequest,
    ownerRequest,
    windowRequestCount
};

qint64 ownerPid(const void* raw)
{
    const auto* owner = static_cast<const xcb_res_query_client_ids_reply_t*>(raw);
    qint64 pid = 0;
    if (!owner)
        return pid;
    for (auto it = xcb_res_query_client_ids_ids_iterator(owner); it.rem > 0;
         xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
            xcb_res_client_id_value_value_length(it.data) >= 1)
            pid = *xcb_res_client_id_value_value(it.data);
    }
    return pid;
}

const xcb_get_property_reply_t* asProperty(const XcbReply<>& reply)
{
    return static_cast<const xcb_get_property_reply_t*>(reply.get());
}

} // namespace

struct XcbWindowSystem::Read {
    // Whether the windows are read too, or only the root's stacking list and active window.
    bool withWindows = false;
    std::array<unsigned int, rootListCount> rootSequences{};
    std::array<XcbReply<>, rootListCount> root;
    int rootTaken = 0;
    QList<std::uint32_t> stacking;
    std::uint32_t active = 0;
    bool windowsSent = false;

    QList<std::uint32_t> ids;
    int perWindow = windowRequestCount;
    // Every window's requests, window after window.
    std::vector<unsigned int> windowSequences;
    size_t taken = 0;
    // The replies of the window being taken, and whether it was gone when asked.
    std::array<XcbReply<>, windowRequestCount> current;
    bool currentGone = false;

    QList<WindowInfo> table;
};

XcbWindowSystem::XcbWindowSystem(const QByteArray& displayName, QObject* parent)
    : WindowSystem(parent)
{
    const XcbRootConnection server = connectToRoot(displayName);
    if (!server.connection)
        return;
    m_connection = server.connection;
    m_root = server.root;

    QList<QByteArray> names;
    for (const char* name : atomNames)
        names.append(name);
    const std::vector<xcb_atom_t> atoms = internAtoms(m_connection, names);
    std::copy(atoms.cbegin(), atoms.cend(), m_atoms.begin());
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

    m_pumpTimer = new QTimer(this);
    m_pumpTimer->setSingleShot(true);
    m_pumpTimer->setInterval(0);
    connect(m_pumpTimer, &QTimer::timeout, this, [this] {
        readIfStale();
        pump();
    });
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &XcbWindowSystem::pump);

    m_windowsStale = true;
    readIfStale();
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
    m_read.reset();
    m_rootStale = false;
    m_windowsStale = false;
}

bool XcbWindowSystem::isAvailable() const
{
    return m_connection && !xcb_connection_has_error(m_connection);
}

QList<WindowInfo> XcbWindowSystem::windows() const
{
    return m_table;
}

QList<std::uint32_t> XcbWindowSystem::stackingOrder() const
{
    return m_stacking;
}

std::uint32_t XcbWindowSystem::activeWindow() const
{
    return m_active;
}

void XcbWindowSystem::refresh()
{
    m_windowsStale = true;
    readIfStale();
}

bool XcbWindowSystem::isReading() const
{
    return isAvailable() && (m_read || m_rootStale || m_windowsStale);
}

void XcbWindowSystem::readIfStale()
{
    if (m_read || !isAvailable() || !(m_rootStale || m_windowsStale))
        return;
    m_read = std::make_unique<Read>();
    m_read->withWindows = std::exchange(m_windowsStale, false);
    m_rootStale = false;
    const auto rootList = [this](int atom) {
        return xcb_get_property(m_connection, 0, m_root, m_atoms[atom], XCB_ATOM_WINDOW, 0, maxListLength)
            .sequence;
    };
    m_read->rootSequences = {rootList(netClientList), rootList(netClientListStacking),
                             rootList(netActiveWindow)};
    xcb_flush(m_connection);
    // Flushing may have read what the server had sent meanwhile off the socket.
    pump();
}

void XcbWindowSystem::sendWindowRequests()
{
    Read& read = *m_read;
    read.windowsSent = true;
    for (uint32_t id : propertyItems(asProperty(read.root[clientListRoot]))) {
        if (id != XCB_WINDOW_NONE)
            read.ids.append(id);
    }

    // Listen to every new window before reading it, so a change made after the read is
    // reported; windows that left the list are forgotten.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    for (std::uint32_t id : std::as_const(read.ids)) {
        if (!m_watched.contains(id))
            xcb_change_window_attributes(m_connection, id, XCB_CW_EVENT_MASK, &mask);
    }
    m_watched = QSet<std::uint32_t>(read.ids.begin(), read.ids.end());

    read.perWindow = m_hasResourceExtension ? windowRequestCount : ownerRequest;
    read.windowSequences.reserve(size_t(read.ids.size()) * size_t(read.perWindow));
    read.table.reserve(read.ids.size());
    const auto get = [this, &read](uint32_t window, uint32_t property, uint32_t type, uint32_t length) {
        read.windowSequences.push_back(
            xcb_get_property(m_connection, 0, window, property, type, 0, length).sequence);
    };
    for (std::uint32_t id : std::as_const(read.ids)) {
        // In the order of WindowRequest.
        get(id, m_atoms[netWmPid], XCB_ATOM_CARDINAL, 1);
        get(id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, maxTextLength);
        get(id, m_atoms[netWmWindowType], XCB_ATOM_ATOM, maxAtomListLength);
        get(id, m_atoms[netWmState], XCB_ATOM_ATOM, maxAtomListLength);
        get(id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
        get(id, m_atoms[gtkApplicationId], XCB_GET_PROPERTY_TYPE_ANY, maxTextLength);
        get(id, m_atoms[kdeNetWmDesktopFile], XCB_GET_PROPERTY_TYPE_ANY, maxTextLength);
        get(id, m_atoms[netWmName], XCB_GET_PROPERTY_TYPE_ANY, maxTextLength);
        get(id, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, maxTextLength);
        if (m_hasResourceExtension) {
            const xcb_res_client_id_spec_t spec{id, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            read.windowSequences.push_back(xcb_res_query_client_ids(m_connection, 1, &spec).sequence);
        }
    }
    xcb_flush(m_connection);
}

bool XcbWindowSystem::takeReplies()
{
    Read& read = *m_read;
    const auto poll = [this](unsigned int sequence, XcbReply<>& reply, bool* failed) {
        // A lost connection answers every request at once, with nothing.
        if (xcb_connection_has_error(m_connection))
            return false;
        void* raw = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (!xcb_poll_for_reply(m_connection, sequence, &raw, &error))
            return false;
        reply.reset(raw);
        if (failed)
            *failed = error != nullptr;
        std::free(error);
        return true;
    };
    while (read.rootTaken < rootListCount) {
        if (!poll(read.rootSequences[size_t(read.rootTaken)], read.root[size_t(read.rootTaken)], nullptr))
            return false;
        ++read.rootTaken;
    }
    if (!read.windowsSent) {
        for (uint32_t id : propertyItems(asProperty(read.root[stackingRoot]))) {
            if (id != XCB_WINDOW_NONE)
                read.stacking.append(id);
        }
        if (const auto active = propertyItems(asProperty(read.root[activeRoot])); !active.empty())
            read.active = active.front();
        if (!read.withWindows)
            return true;
        sendWindowRequests();
    }
    while (read.taken < read.windowSequences.size()) {
        const auto request = int(read.taken % size_t(read.perWindow));
        bool failed = false;
        if (!poll(read.windowSequences[read.taken], read.current[size_t(request)], &failed))
            return false;
        // A window destroyed before its read answers every request with BadWindow.
        if (request == pidRequest)
            read.currentGone = failed;
        ++read.taken;
        if (request == read.perWindow - 1)
            addCurrentWindow();
    }
    return true;
}

void XcbWindowSystem::addCurrentWindow()
{
    Read& read = *m_read;
    const auto reply = [&read](int request) { return asProperty(read.current[size_t(request)]); };
    const auto clear = qScopeGuard([&read] {
        for (XcbReply<>& reply : read.current)
            reply.reset();
    });
    if (read.currentGone)
        return;

    WindowInfo info;
    info.id = read.ids[qsizetype(read.taken / size_t(read.perWindow)) - 1];
    info.pid = ownerPid(read.current[ownerRequest].get());
    if (const auto values = propertyItems(reply(pidRequest)); !values.empty() && info.pid == 0)
        info.pid = values.front();
    if (const QByteArray wmClass = propertyBytes(reply(classRequest)); !wmClass.isEmpty()) {
        const QList<QByteArray> parts = wmClass.split('\0');
        info.wmInstance = QString::fromLocal8Bit(parts.value(0));
        info.wmClass = QString::fromLocal8Bit(parts.value(1));
    }
    info.type = typeOf(propertyItems(reply(typeRequest)));
    for (uint32_t atom : propertyItems(reply(stateRequest))) {
        if (atom == XCB_ATOM_NONE)
            continue;
        if (atom == m_atoms[netWmStateHidden])
            info.hidden = true;
        else if (atom == m_atoms[netWmStateSkipTaskbar])
            info.skipTaskbar = true;
    }
    if (const auto values = propertyItems(reply(transientForRequest)); !values.empty())
        info.transientFor = values.front();
    info.gtkApplicationId = propertyText(reply(gtkIdRequest));
    info.kdeDesktopFile = propertyText(reply(kdeFileRequest));
    info.title = boundedText(propertyText(reply(netNameRequest)));
    if (info.title.isEmpty())
        info.title = boundedText(propertyText(reply(nameRequest)));
    read.table.append(info);
}

WindowType XcbWindowSystem::typeOf(const std::vector<std::uint32_t>& atoms) const
{
    // The list is in order of preference; the first type we know decides.
    for (uint32_t atom : atoms) {
        if (atom == XCB_ATOM_NONE)
            continue;
        if (atom == m_atoms[netWmWindowTypeNormal])
            return WindowType::normal;
        if (atom == m_atoms[netWmWindowTypeDialog])
            return WindowType::dialog;
        if (atom == m_atoms[netWmWindowTypeUtility])
            return WindowType::utility;
        if (atom == m_atoms[netWmWindowTypeToolbar])
            return WindowType::toolbar;
        if (atom == m_atoms[netWmWindowTypeMenu])
            return WindowType::menu;
        if (atom == m_atoms[netWmWindowTypeSplash])
            return WindowType::splash;
        if (atom == m_atoms[netWmWindowTypeDock])
            return WindowType::dock;
        if (atom == m_atoms[netWmWindowTypeDesktop])
            return WindowType::desktop;
        if (atom == m_atoms[netWmWindowTypeNotification])
            return WindowType::notification;
        if (atom == m_atoms[netWmWindowTypeDropdownMenu] || atom == m_atoms[netWmWindowTypePopupMenu] ||
            atom == m_atoms[netWmWindowTypeTooltip] || atom == m_atoms[netWmWindowTypeCombo] ||
            atom == m_atoms[netWmWindowTypeDnd])
            return WindowType::other;
    }
    return WindowType::unset;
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
    // Its flush may have read what the server had sent meanwhile off the socket.
    m_pumpTimer->start();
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

void XcbWindowSystem::pump()
{
    if (!m_connection || m_pumping)
        return;
    m_pumping = true;
    // Events are taken first: taking them reads the socket, and a reply read then would sit in
    // xcb's buffer with the socket empty, out of the notifier's sight.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        handleEvent(event);
        std::free(event);
    }
    const bool whole = m_read && takeReplies();
    // Those the replies' reads brought in; this one reads nothing more.
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(m_connection)) {
        handleEvent(event);
        std::free(event);
    }
    m_pumping = false;

    if (xcb_connection_has_error(m_connection)) {
        // When the whole display went away, the program ends here; otherwise only this
        // connection was closed, and from now on there are no windows: tell readers once.
        DisplayLoss::connectionBroke();
        dropConnection();
        publish({}, {}, 0);
        return;
    }
    if (whole) {
        const std::unique_ptr<Read> read = std::move(m_read);
        publish(read->withWindows ? std::move(read->table) : m_table, std::move(read->stacking),
                read->active);
    }
    // The next read starts on the event loop's next turn, so that a client changing its
    // windows without pause can't keep the thread in one long run of reads.
    if (!m_read && (m_rootStale || m_windowsStale))
        m_pumpTimer->start();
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
            m_windowsStale = true;
        else if (atom == m_atoms[netClientListStacking] || atom == m_atoms[netActiveWindow])
            m_rootStale = true;
        return;
    }
    if (atom == m_atoms[netWmState] || atom == XCB_ATOM_WM_CLASS || atom == m_atoms[netWmWindowType] ||
        atom == XCB_ATOM_WM_TRANSIENT_FOR || atom == m_atoms[netWmPid] || atom == m_atoms[gtkApplicationId] ||
        atom == m_atoms[kdeNetWmDesktopFile] || atom == m_atoms[netWmName] || atom == XCB_ATOM_WM_NAME)
        m_windowsStale = true;
}

void XcbWindowSystem::publish(QList<WindowInfo> table, QList<std::uint32_t> stacking, std::uint32_t active)
{
    m_stacking = std::move(stacking);
    const bool windowsDiffer = table != m_table;
    const bool activeDiffers = active != m_active;
    m_table = std::move(table);
    m_active = active;
    if (windowsDiffer)
        emit windowsChanged();
    if (activeDiffers)
        emit activeWindowChanged();
}

} // namespace orvik::platform
