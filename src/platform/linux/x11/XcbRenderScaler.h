#pragma once

#include <QHash>
#include <QRect>
#include <QSize>

#include <cstdint>

struct xcb_connection_t;

namespace orvik::platform {

// Scales a part of a window or pixmap on the X server (RENDER) and reads back only the small
// result: a 1280×800 window read whole is 4 MB over the socket and tens of milliseconds of
// scaling here, its 440×275 picture a tenth of that and no work on our side.
class XcbRenderScaler {
public:
    // Asks the server for RENDER and its picture formats, waiting for the answers: meant for the
    // start, beside the other questions asked once. Unavailable without a connection, without
    // the extension, or with one too old for transforms and filters.
    explicit XcbRenderScaler(xcb_connection_t* connection = nullptr, std::uint32_t root = 0);

    bool isAvailable() const { return m_available; }

    // The picture format that reads a window of `visual`; 0 when RENDER knows none.
    std::uint32_t formatOfVisual(std::uint32_t visual) const { return m_visualFormats.value(visual); }
    // A format of pixmaps of `depth` (the window pixmap a compositor names); 0 when none.
    std::uint32_t formatOfDepth(int depth) const;

    struct Sent {
        // A checked request without reply: it fails when the source has gone (a window destroyed,
        // a pixmap that could not be named).
        unsigned int composite = 0;
        // The GetImage of the scaled picture, of depth 32: a source without alpha comes with an
        // opaque one, so no byte of it is left undefined.
        unsigned int image = 0;
    };
    // Sends the requests that scale `source` (in `drawable`'s coordinates) of `drawable`, read
    // with `format`, to a picture of `size`, and read it back. Every resource made on
    // the way is freed in the same batch, after the read and whether or not a step failed; the
    // caller flushes.
    Sent send(xcb_connection_t* connection, std::uint32_t drawable, std::uint32_t format, const QRect& source,
              const QSize& size) const;

private:
    bool m_available = false;
    std::uint32_t m_root = 0;
    QHash<std::uint32_t, std::uint32_t> m_visualFormats;
    // Formats by depth for pixmaps; the standard one of 32 is the destination's.
    QHash<int, std::uint32_t> m_depthFormats;
};

} // namespace orvik::platform
