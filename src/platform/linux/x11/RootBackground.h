#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>

struct xcb_connection_t;

namespace orvik::platform {

// The desktop background that X11 desktops publish on the root window for panels and
// terminals that draw it beneath themselves: a pixmap named by "_XROOTPMAP_ID" (set by feh,
// nitrogen, xfdesktop and most desktops), else by the older "ESETROOT_PMAP_ID".

// The names of the two root properties, in the order they are read.
inline constexpr const char* rootBackgroundProperties[] = {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"};

// The published pixmap, 0 when neither property names one. Asks the server (a round trip per
// property).
std::uint32_t rootBackgroundPixmap(xcb_connection_t* connection, std::uint32_t root);

// The size of a pixmap (or window) of depth 24 or 32; empty when it is gone or of another depth.
QSize drawableSize(xcb_connection_t* connection, std::uint32_t drawable);

// Reads `area` of a pixmap (or window) of depth 24 or 32 as opaque 32-bit RGB, in row bands
// that stay well below the server's request limit. Parts of `area` outside the drawable are
// black. Null when the drawable is gone, of another depth or pixel layout, or the area is empty.
QImage readDrawableArea(xcb_connection_t* connection, std::uint32_t drawable, const QRect& area);

} // namespace orvik::platform
