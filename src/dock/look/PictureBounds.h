#pragma once

#include <QSize>

#include <optional>

class QPaintDevice;

namespace orvik {

// The largest picture the dock makes for a painter: one as large as the screen the painter draws
// for. A larger one could not be seen whole, and a size gone wrong must cost a smaller picture or
// none, never gigabytes, nor a painter on an image that could not be made.
class PictureBounds {
public:
    PictureBounds() = delete;

    // No screen is larger on either side (the X protocol's limit): a length beyond it is a size
    // gone wrong, to be refused before it is turned into whole pixels.
    static constexpr int largestSide = 32767;

    // The screen a painter on `device` draws for, in device pixels: a widget's own screen, else
    // the largest of them all; without any screen, a large monitor's.
    static QSize screenPixels(const QPaintDevice* device);
    // Whether a picture of `pixels` may be made for a painter on `device`.
    static bool fits(const QSize& pixels, const QPaintDevice* device);
    // The whole pixels a picture of `pixels` (each side rounded up) takes for a painter on
    // `device`, or none where it may not be made.
    static std::optional<QSize> pixelsFor(const QSizeF& pixels, const QPaintDevice* device);
};

} // namespace orvik
