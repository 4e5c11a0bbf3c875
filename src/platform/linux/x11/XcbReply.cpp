/*
 * Reads property replies only in the format the caller expects, and interns atoms while waiting on
 * the server. Each reply is owned by an XcbReply and freed with it. internAtoms sends every
 * request before taking any reply.
 */
#include "platform/linux/x11/XcbReply.h"

#include <cstring>

namespace orvik::platform {

std::vector<std::uint32_t> propertyItems(const xcb_get_property_reply_t* reply)
{
    std::vector<std::uint32_t> values;
    if (!reply || reply->format != 32)
        return values;
    // The length is in bytes, so a 3-item ATOM list gives 12, which sizes the vector to 3 items.
    values.resize(size_t(xcb_get_property_value_length(reply)) / sizeof(std::uint32_t));
    if (!values.empty())
        std::memcpy(values.data(), xcb_get_property_value(reply), values.size() * sizeof(std::uint32_t));
    return values;
}

QByteArray propertyBytes(const xcb_get_property_reply_t* reply)
{
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                      xcb_get_property_value_length(reply));
}

QString propertyText(const xcb_get_property_reply_t* reply)
{
    QByteArray raw = propertyBytes(reply);
    // Text stops at the first NUL, so "abc\0" with length 4 reads as "abc".
    const qsizetype nul = raw.indexOf('\0');
    if (nul >= 0)
        raw.truncate(nul);
    return QString::fromUtf8(raw);
}

xcb_atom_t internAtom(xcb_connection_t* connection, QByteArrayView name)
{
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::vector<xcb_atom_t> internAtoms(xcb_connection_t* connection, const QList<QByteArray>& names)
{
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(size_t(names.size()));
    // All requests go out before any reply is awaited, so the names cost one round trip, not one
    // each.
    for (const QByteArray& name : names)
        cookies.push_back(
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData()));
    std::vector<xcb_atom_t> atoms;
    atoms.reserve(cookies.size());
    for (const xcb_intern_atom_cookie_t cookie : cookies) {
        const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
        // A failed name still takes its slot as XCB_ATOM_NONE, so atoms[i] always belongs to
        // names[i].
        atoms.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
    }
    return atoms;
}

} // namespace orvik::platform
