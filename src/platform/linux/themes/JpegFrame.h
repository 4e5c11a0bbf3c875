#pragma once

#include <QByteArray>

#include <optional>

namespace orvik::platform {

// What a JPEG's header says of how it is decoded. A JPEG whose components all come in its first
// scan is decoded a band of rows at a time, and can be scaled down by eight as it is; one that
// comes in several scans (a progressive JPEG, or one component a scan) has the decoder hold the
// coefficients of the whole picture, two bytes for each sample, whatever size it is read at: a
// progressive JPEG of 10,000 by 10,000 pixels, 600 KB on disk, takes 600 MB.
struct JpegFrame {
    // The samples of the whole picture for each of its pixels: 3 for colour pictures with every
    // component at full resolution, 1.5 when the two colour components are halved both ways.
    double samplesPerPixel = 0;
    bool wholePictureHeld = false;

    // The frame of the JPEG in `bytes`, as told up to its first scan; none when they hold none.
    static std::optional<JpegFrame> read(const QByteArray& bytes);
};

} // namespace orvik::platform
