#include "platform/linux/x11/XcbRenderScaler.h"

#include <xcb/render.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>

namespace orvik::platform {

namespace {

// Bilinear on every server; "good" also lets a server that knows better pick its own.
constexpr char smoothing[] = "good";

xcb_render_fixed_t fixed(double value)
{
    return xcb_render_fixed_t(std::lround(value * 65536.0));
}

// The layout QImage's 32-bit formats have on a little- or big-endian host alike: alpha (or
// padding), red, green, blue from the most significant byte down.
bool isHostLayout(const xcb_render_pictforminfo_t& format)
{
    const xcb_render_directformat_t& d = format.direct;
    return format.type == XCB_RENDER_PICT_TYPE_DIRECT && d.red_shift == 16 && d.red_mask == 0xff &&
           d.green_shift == 8 && d.green_mask == 0xff && d.blue_shift == 0 && d.blue_mask == 0xff &&
           (format.depth == 24 ? d.alpha_mask == 0 : d.alpha_shift == 24 && d.alpha_mask == 0xff);
}

} // namespace

XcbRenderScaler::XcbRenderScaler(xcb_connection_t* c, std::uint32_t root)
    : m_root(root)
{
    if (!c)
        return;
    const xcb_query_extension_reply_t* render = xcb_get_extension_data(c, &xcb_render_id);
    if (!render || !render->present)
        return;
    const auto versionCookie =
        xcb_render_query_version(c, XCB_RENDER_MAJOR_VERSION, XCB_RENDER_MINOR_VERSION);
    const auto formatsCookie = xcb_render_query_pict_formats(c);
    bool recentEnough = false;
    if (auto* version = xcb_render_query_version_reply(c, versionCookie, nullptr)) {
        // Transforms and filters came with 0.6, the padding repeat with 0.10.
        recentEnough = version->major_version > 0 || version->minor_version >= 10;
        std::free(version);
    }
    auto* formats = xcb_render_query_pict_formats_reply(c, formatsCookie, nullptr);
    if (!formats)
        return;
    for (auto it = xcb_render_query_pict_formats_formats_iterator(formats); it.rem > 0;
         xcb_render_pictforminfo_next(&it)) {
        const xcb_render_pictforminfo_t& format = *it.data;
        if (format.type != XCB_RENDER_PICT_TYPE_DIRECT)
            continue;
        const bool standard = (format.depth == 24 || format.depth == 32) && isHostLayout(format);
        if (standard || (format.depth != 24 && format.depth != 32 && !m_depthFormats.contains(format.depth)))
            m_depthFormats.insert(format.depth, format.id);
    }
    for (auto screen = xcb_render_query_pict_formats_screens_iterator(formats); screen.rem > 0;
         xcb_render_pictscreen_next(&screen)) {
        for (auto depth = xcb_render_pictscreen_depths_iterator(screen.data); depth.rem > 0;
             xcb_render_pictdepth_next(&depth)) {
            for (auto visual = xcb_render_pictdepth_visuals_iterator(depth.data); visual.rem > 0;
                 xcb_render_pictvisual_next(&visual))
                m_visualFormats.insert(visual.data->visual, visual.data->format);
        }
    }
    std::free(formats);
    // The pictures are read back in the layout QImage takes as it is.
    m_available = recentEnough && m_depthFormats.contains(24) && m_depthFormats.contains(32);
}

std::uint32_t XcbRenderScaler::formatOfDepth(int depth) const
{
    return m_depthFormats.value(depth);
}

XcbRenderScaler::Sent XcbRenderScaler::send(xcb_connection_t* c, std::uint32_t drawable, std::uint32_t format,
                                            const QRect& source, const QSize& size) const
{
    constexpr int targetDepth = 32;
    const std::uint32_t from = xcb_generate_id(c);
    const std::uint32_t pixmap = xcb_generate_id(c);
    const std::uint32_t to = xcb_generate_id(c);

    // Padding, not transparency, beyond the source's edges: an enlarged small window keeps
    // its outer pixels.
    const std::uint32_t values[] = {XCB_RENDER_REPEAT_PAD, XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS};
    xcb_render_create_picture(c, from, drawable, format, XCB_RENDER_CP_REPEAT | XCB_RENDER_CP_SUBWINDOW_MODE,
                              values);
    // The transform takes each target pixel to the source: scaled, then moved to the source's
    // corner.
    const double sx = double(source.width()) / size.width();
    const double sy = double(source.height()) / size.height();
    const xcb_render_transform_t transform = {fixed(sx), 0,         fixed(source.x()), //
                                              0,         fixed(sy), fixed(source.y()), //
                                              0,         0,         fixed(1)};
    xcb_render_set_picture_transform(c, from, transform);
    xcb_render_set_picture_filter(c, from, uint16_t(sizeof(smoothing) - 1), smoothing, 0, nullptr);

    xcb_create_pixmap(c, uint8_t(targetDepth), pixmap, m_root, uint16_t(size.width()),
                      uint16_t(size.height()));
    xcb_render_create_picture(c, to, pixmap, m_depthFormats.value(targetDepth), 0, nullptr);
    const auto composite =
        xcb_render_composite_checked(c, XCB_RENDER_PICT_OP_SRC, from, XCB_RENDER_PICTURE_NONE, to, 0, 0, 0, 0,
                                     0, 0, uint16_t(size.width()), uint16_t(size.height()));
    xcb_render_free_picture(c, from);
    xcb_render_free_picture(c, to);
    // Requests run in order: the picture is read before its pixmap goes.
    const auto image = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0, uint16_t(size.width()),
                                     uint16_t(size.height()), ~0u);
    xcb_free_pixmap(c, pixmap);
    return {composite.sequence, image.sequence};
}

} // namespace orvik::platform
