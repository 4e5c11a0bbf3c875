/*
 * Reads the root window's published background pixmap with plain xcb round trips on the caller's
 * connection. rootBackgroundPixmap() tries the two properties in order. drawableSize() and
 * readDrawableArea() share geometryOf(), which accepts depths 24 and 32 only, and
 * readDrawableArea() then checks the server's pixel format before copying the drawable band by
 * band into a QImage. Every failure along the way reads as 0, an empty size or a null image.
 */
#include "platform/linux/x11/RootBackground.h"

#include "platform/linux/x11/XcbReply.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>

namespace orvik::platform {

namespace {

xcb_atom_t existingAtom(xcb_connection_t* connection, const char* name)
{
    // only_if_exists set to 1 asks for an existing atom without creating one, so a name never
    // interned anywhere answers XCB_ATOM_NONE.
    XcbReply<xcb_intern_atom_reply_t> answer(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The pixmap id a root property names, or 0.
xcb_pixmap_t pixmapProperty(xcb_connection_t* connection, xcb_window_t root, const char* name)
{
    const xcb_atom_t atom = existingAtom(connection, name);
    if (atom == XCB_ATOM_NONE)
        return 0;
    // Asks for one 32-bit item of type PIXMAP at offset 0; a property of another type answers with
    // that type and is refused next.
    XcbPropertyReply answer(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, atom, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    if (!answer || answer->type != XCB_ATOM_PIXMAP)
        return 0;
    const std::vector<std::uint32_t> items = propertyItems(answer.get());
    return items.empty() ? 0 : items.front();
}

struct Geometry {
    QSize size;
    int depth = 0;
};

Geometry geometryOf(xcb_connection_t* connection, std::uint32_t drawable)
{
    // A stale id (its owner gone) answers with an error, which reads as nothing.
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, drawable), nullptr));
    // Other depths have pixel layouts that readDrawableArea() does not handle, so they read as a
    // drawable that is not there.
    if (!geometry || (geometry->depth != 24 && geometry->depth != 32))
        return {};
    return {QSize(geometry->width, geometry->height), geometry->depth};
}

} // namespace

std::uint32_t rootBackgroundPixmap(xcb_connection_t* connection, std::uint32_t root)
{
    // _XROOTPMAP_ID is asked first; since only a nonzero id is checked here, a stale id in it does
    // not fall back to ESETROOT_PMAP_ID.
    for (const char* property : rootBackgroundProperties) {
        if (const xcb_pixmap_t pixmap = pixmapProperty(connection, root, property))
            return pixmap;
    }
    return 0;
}

QSize drawableSize(xcb_connection_t* connection, std::uint32_t drawable)
{
    return geometryOf(connection, drawable).size;
}

QImage readDrawableArea(xcb_connection_t* connection, std::uint32_t drawable, const QRect& area)
{
    if (area.isEmpty())
        return {};
    const Geometry geometry = geometryOf(connection, drawable);
    if (geometry.size.isEmpty())
        return {};
    // Only the common 32-bit-per-pixel layouts are understood.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    int bitsPerPixel = 0;
    // The setup lists a pixmap format for each depth; the matching one tells how many bits each
    // pixel takes in an image reply.
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == geometry.depth)
            bitsPerPixel = formats.data->bits_per_pixel;
    }
    // Any other pixel size or byte order would need converting, so such servers get a null image.
    if (bitsPerPixel != 32 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return {};

    QImage image(area.size(), QImage::Format_RGB32);
    const QRect inside = area.intersected(QRect(QPoint(0, 0), geometry.size));
    // Black fills only where area reaches past the drawable; the part inside is overwritten row by
    // row below.
    if (inside != area)
        image.fill(Qt::black);
    if (inside.isEmpty())
        return image;
    // Bytes a row in the reply and bytes to copy a row; left is where the inside part starts
    // within each image row.
    const qsizetype rowBytes = qsizetype(inside.width()) * 4;
    const int left = inside.x() - area.x();
    // Row bands keep each request well below the server's maximum request length.
    const int bandRows = std::max(1, (1 << 20) / (inside.width() * 4));
    for (int top = inside.top(); top <= inside.bottom(); top += bandRows) {
        const int rows = std::min(bandRows, inside.bottom() + 1 - top);
        XcbReply<xcb_get_image_reply_t> answer(xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<int16_t>(inside.x()),
                          static_cast<int16_t>(top), static_cast<uint16_t>(inside.width()),
                          static_cast<uint16_t>(rows), ~0u),
            nullptr));
        const int length = answer ? xcb_get_image_data_length(answer.get()) : 0;
        // A reply shorter than the rows asked for, or an error, drops the whole image rather than
        // leaving a band unfilled.
        if (!answer || length < rowBytes * rows)
            return {};
        const uchar* data = xcb_get_image_data(answer.get());
        for (int row = 0; row < rows; ++row) {
            // The fourth byte of a depth-24 pixel is undefined; the picture is opaque.
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(top + row - area.y())) + left;
            const auto* source = reinterpret_cast<const QRgb*>(data + row * rowBytes);
            for (int x = 0; x < inside.width(); ++x)
                line[x] = source[x] | 0xff000000u;
        }
    }
    return image;
}

} // namespace orvik::platform
