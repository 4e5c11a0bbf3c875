#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace orvik::platform {

// libxcb hands over its replies and errors for the caller to free().
struct FreeXcbReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T = void> using XcbReply = std::unique_ptr<T, FreeXcbReply>;
using XcbPropertyReply = XcbReply<xcb_get_property_reply_t>;

// What other clients wrote into a property, read as the type it ought to have: anything else
// reads as empty, never as garbage.

// The value as 32-bit items (CARDINAL, WINDOW, ATOM lists); empty unless of format 32.
std::vector<std::uint32_t> propertyItems(const xcb_get_property_reply_t* reply);
// The value's bytes, unless of another format than 8.
QByteArray propertyBytes(const xcb_get_property_reply_t* reply);
// The value as UTF-8 text up to its first NUL, which some clients count in the length.
QString propertyText(const xcb_get_property_reply_t* reply);

// The atom of `name`, asked of the server and waited for; XCB_ATOM_NONE when it does not answer.
xcb_atom_t internAtom(xcb_connection_t* connection, QByteArrayView name);
// The atoms of `names` in their order, all asked for before any is waited for: one round trip.
std::vector<xcb_atom_t> internAtoms(xcb_connection_t* connection, const QList<QByteArray>& names);

} // namespace orvik::platform
