#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <functional>
#include <optional>

namespace orvik::platform {

// PNG pictures read with libpng itself rather than through Qt's reader, which decodes a whole
// picture before it scales it (an interlaced picture of 8000 by 8000 pixels, 250 KB on disk, took
// half a gigabyte and seconds) and leaves libpng to print its errors on standard error. Here rows
// are read one at a time and averaged down as they come, so a picture costs about the memory of
// what is shown; an interlaced picture is read from its first pass alone (every eighth pixel of
// every eighth row) when that is as large as what is shown, and whole only when it is small
// enough. Nothing is printed, whatever the bytes.
struct PngPicture {
    struct Header {
        QSize size;
        bool interlaced = false;
    };
    // What reading may cost.
    struct Limits {
        // The most pixels a picture may have: each is inflated and averaged once.
        qint64 pixels = 0;
        // The most pixels held at once: a whole interlaced picture, its first pass, or the
        // picture averaged down before it is scaled to the size asked for.
        qint64 heldPixels = 0;
        // Asked every few rows; true stops the reading, which then gives nothing.
        std::function<bool()> cancelled;
    };

    // The header of the PNG in `bytes`; none when they do not start as one.
    static std::optional<Header> header(const QByteArray& bytes);
    // The picture in `bytes` at `size` (its own when invalid), premultiplied, with its text chunks
    // ("Thumb::MTime"); null when the bytes hold no whole PNG, or it is beyond `limits`.
    static QImage read(const QByteArray& bytes, QSize size, const Limits& limits);
};

} // namespace orvik::platform
