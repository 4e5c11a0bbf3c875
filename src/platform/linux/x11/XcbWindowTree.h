#pragma once

#include <QRect>

#include <xcb/xcb.h>

#include <cstdint>

namespace orvik::platform {

// What a window covers of its parent, its border included, from its geometry as the server gives
// it.
inline QRect outerRect(int x, int y, int width, int height, int border)
{
    return QRect(x, y, width + 2 * border, height + 2 * border);
}

// The child of `root` that holds `window` (the window itself, a frame, or a frame's frame), asked
// of the server level by level and waited for; 0 when there is none within eight levels.
std::uint32_t topLevelOf(xcb_connection_t* connection, std::uint32_t window, std::uint32_t root);

} // namespace orvik::platform
