/*
 * Finds the system tray's icon colours without ever blocking on its own xcb connection. The
 * constructor sends the three atom requests. pump(), run on socket activity and after each
 * request, passes events to handle() and then calls takeAnswers(). takeAnswers() turns known atoms
 * into an owner request, the owner into a colours request, and the colours into iconColor().
 * Events only ask again, and setColor emits iconColorChanged on a real change alone.
 */
#include "platform/linux/x11/XcbTrayColors.h"

#include "platform/linux/x11/DisplayLoss.h"
#include "platform/linux/x11/XcbReply.h"

#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace orvik::platform {

namespace {

enum TrayAtom { traySelection, trayColors, managerMessage };

// The foreground's red, green and blue come first among the tray's colours.
constexpr std::uint32_t foregroundComponents = 3;

} // namespace

XcbTrayColors::XcbTrayColors(const QByteArray& displayName, QObject* parent)
    : TrayColors(parent)
{
    m_server = connectToRoot(displayName);
    xcb_connection_t* c = m_server.connection;
    if (!c)
        return;
    // A tray that starts announces itself to the root window's structure listeners.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, m_server.root, XCB_CW_EVENT_MASK, &mask);
    const QByteArray names[] = {"_NET_SYSTEM_TRAY_S" + QByteArray::number(m_server.screenNumber),
                                "_NET_SYSTEM_TRAY_COLORS", "MANAGER"};
    // Only each cookie's sequence is kept, so pump can poll for the reply later.
    for (size_t i = 0; i < m_atoms.size(); ++i) {
        m_atomQuestions[i].sequence =
            xcb_intern_atom(c, 0, static_cast<uint16_t>(names[i].size()), names[i].constData()).sequence;
        m_atomQuestions[i].underWay = true;
    }
    xcb_flush(c);

    // The destructor deletes the notifier before it disconnects, so the notifier never watches a
    // closed descriptor.
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &XcbTrayColors::pump);
    // The flush may have read answers off the socket, where the notifier no longer sees them.
    QTimer::singleShot(0, this, &XcbTrayColors::pump);
}

XcbTrayColors::~XcbTrayColors()
{
    delete m_notifier;
    if (m_server.connection)
        xcb_disconnect(m_server.connection);
}

XcbTrayColors& XcbTrayColors::shared()
{
    // Not a child of the application: it lives as long as the process.
    static auto* colors = new XcbTrayColors;
    return *colors;
}

void XcbTrayColors::pump()
{
    xcb_connection_t* c = m_server.connection;
    if (!c)
        return;
    // Events are handled before replies, so a MANAGER message or destruction heard now marks a
    // question as again before its stale answer is taken.
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        handle(event);
        std::free(event);
    }
    takeAnswers();
    // Disabling the notifier stops a dead socket's constant readiness from running pump again.
    if (xcb_connection_has_error(c) && m_notifier) {
        DisplayLoss::connectionBroke();
        m_notifier->setEnabled(false);
    }
}

void XcbTrayColors::handle(const void* raw)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(raw);
    switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
        const auto* message = static_cast<const xcb_client_message_event_t*>(raw);
        // MANAGER's second data item names the selection; only this screen's tray selection leads
        // to a new owner question.
        if (m_atoms[managerMessage] && message->type == m_atoms[managerMessage] && message->format == 32 &&
            message->data.data32[1] == m_atoms[traySelection])
            askOwner();
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* notify = static_cast<const xcb_property_notify_event_t*>(raw);
        if (m_owner && notify->window == m_owner && notify->atom == m_atoms[trayColors])
            askColors();
        break;
    }
    case XCB_DESTROY_NOTIFY:
        // When the tray's window goes, the colour clears at once instead of waiting for the next
        // owner.
        if (m_owner && static_cast<const xcb_destroy_notify_event_t*>(raw)->window == m_owner) {
            m_owner = 0;
            setColor(std::nullopt);
            // Another tray may have taken over already.
            askOwner();
        }
        break;
    default:
        break;
    }
}

void XcbTrayColors::takeAnswers()
{
    xcb_connection_t* c = m_server.connection;
    // Whether the answer to `question` has come; `reply` holds it (null for an error).
    const auto take = [c](Question& question, XcbReply<>& reply) {
        // Yields nothing for a question not sent or a broken connection; xcb_poll_for_reply
        // returns 0 while the reply is still to come.
        if (!question.underWay || xcb_connection_has_error(c))
            return false;
        void* raw = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (!xcb_poll_for_reply(c, question.sequence, &raw, &error))
            return false;
        reply.reset(raw);
        // An error is freed and counts as answered, with a null reply.
        std::free(error);
        question.underWay = false;
        return true;
    };

    bool atomsCame = false;
    for (size_t i = 0; i < m_atoms.size(); ++i) {
        XcbReply<> reply;
        if (!take(m_atomQuestions[i], reply))
            continue;
        // An atom that failed stays 0, and then askOwner is never sent from here, since all three
        // must be known.
        if (reply)
            m_atoms[i] = static_cast<xcb_intern_atom_reply_t*>(reply.get())->atom;
        atomsCame = true;
    }
    if (atomsCame && m_atoms[traySelection] && m_atoms[trayColors] && m_atoms[managerMessage])
        askOwner();

    if (XcbReply<> reply; take(m_ownerQuestion, reply)) {
        // An owner answer overtaken by a MANAGER message or destruction is dropped and asked
        // again, since the owner may have changed.
        if (std::exchange(m_ownerQuestion.again, false)) {
            askOwner();
        } else {
            const std::uint32_t owner =
                reply ? static_cast<xcb_get_selection_owner_reply_t*>(reply.get())->owner : 0;
            if (owner != m_owner) {
                m_owner = owner;
                if (owner) {
                    // Followed before its colours are read, so no change falls in between.
                    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                    xcb_change_window_attributes(c, owner, XCB_CW_EVENT_MASK, &mask);
                    askColors();
                } else {
                    setColor(std::nullopt);
                }
            }
        }
    }

    if (XcbReply<> reply; take(m_colorsQuestion, reply)) {
        // Dropped when a change was heard meanwhile or the owner changed: asked of window A, then
        // A destroyed and B found, the answer about A is not used.
        if (std::exchange(m_colorsQuestion.again, false) || m_colorsAskedOf != m_owner) {
            askColors();
        } else {
            // A window gone before it was read answers with an error: no colours.
            const std::vector<std::uint32_t> items =
                propertyItems(static_cast<const xcb_get_property_reply_t*>(reply.get()));
            std::optional<std::uint32_t> color;
            // Fewer than three items, as with no property, leave no colour. For example, (0xffff,
            // 0x8000, 0) gives 0xff8000, with red in the high byte.
            if (items.size() >= foregroundComponents) {
                // 16-bit components, of which the high byte is the 8-bit one.
                color = (std::min<std::uint32_t>(items[0], 0xffff) >> 8) << 16 |
                        (std::min<std::uint32_t>(items[1], 0xffff) >> 8) << 8 |
                        std::min<std::uint32_t>(items[2], 0xffff) >> 8;
            }
            setColor(color);
        }
    }
}

void XcbTrayColors::askOwner()
{
    // While one owner question is under way, another is not sent; again makes takeAnswers send it
    // once the reply is in.
    if (m_ownerQuestion.underWay) {
        m_ownerQuestion.again = true;
        return;
    }
    xcb_connection_t* c = m_server.connection;
    m_ownerQuestion.sequence = xcb_get_selection_owner(c, m_atoms[traySelection]).sequence;
    m_ownerQuestion.underWay = true;
    xcb_flush(c);
    // The reply is also polled on the next event-loop turn, not only on socket activity.
    QTimer::singleShot(0, this, &XcbTrayColors::pump);
}

void XcbTrayColors::askColors()
{
    if (m_colorsQuestion.underWay) {
        m_colorsQuestion.again = true;
        return;
    }
    if (!m_owner)
        return;
    xcb_connection_t* c = m_server.connection;
    m_colorsAskedOf = m_owner;
    // Reads at most 12 CARDINAL items, four colours of three components; a property of another
    // type comes back with no value, hence no colour.
    m_colorsQuestion.sequence =
        xcb_get_property(c, 0, m_owner, m_atoms[trayColors], XCB_ATOM_CARDINAL, 0, 12).sequence;
    m_colorsQuestion.underWay = true;
    xcb_flush(c);
    QTimer::singleShot(0, this, &XcbTrayColors::pump);
}

void XcbTrayColors::setColor(std::optional<std::uint32_t> color)
{
    // Equal values, two nullopts included, emit nothing.
    if (color == m_color)
        return;
    m_color = color;
    emit iconColorChanged();
}

} // namespace orvik::platform
