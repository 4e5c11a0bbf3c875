#include "platform/linux/themes/JpegFrame.h"

#include <algorithm>

namespace orvik::platform {
namespace {

constexpr uchar startOfScan = 0xda;
constexpr uchar endOfImage = 0xd9;

// Markers that start a frame (SOF0 to SOF15), all but the three others in that range.
bool startsFrame(uchar marker)
{
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// Frames decoded a band at a time when their first scan holds every component: baseline and
// extended sequential, with Huffman or arithmetic coding. The others are progressive, lossless or
// hierarchical.
bool isSequential(uchar marker)
{
    return marker == 0xc0 || marker == 0xc1 || marker == 0xc9;
}

} // namespace

std::optional<JpegFrame> JpegFrame::read(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size < 4 || data[0] != 0xff || data[1] != 0xd8)
        return std::nullopt;
    std::optional<JpegFrame> frame;
    int components = 0;
    bool sequential = false;
    qsizetype at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xff)
            return std::nullopt;
        const uchar marker = data[at + 1];
        if (marker == 0xff) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) { // markers without a segment
            at += 2;
            continue;
        }
        if (marker == endOfImage)
            return std::nullopt;
        const qsizetype length = (qsizetype(data[at + 2]) << 8) | data[at + 3];
        const uchar* segment = data + at + 4;
        if (length < 2 || at + 2 + length > size)
            return std::nullopt;
        if (startsFrame(marker)) {
            // Precision, height, width, the component count, then three bytes a component: its
            // id, its horizontal and vertical sampling factors, its quantisation table.
            components = length >= 8 ? segment[5] : 0;
            if (components == 0 || length < 8 + 3 * components)
                return std::nullopt;
            int largestH = 1;
            int largestV = 1;
            for (int c = 0; c < components; ++c) {
                largestH = std::max(largestH, segment[6 + 3 * c + 1] >> 4);
                largestV = std::max(largestV, segment[6 + 3 * c + 1] & 0x0f);
            }
            frame = JpegFrame{};
            for (int c = 0; c < components; ++c) {
                const int h = segment[6 + 3 * c + 1] >> 4;
                const int v = segment[6 + 3 * c + 1] & 0x0f;
                frame->samplesPerPixel += double(h * v) / (largestH * largestV);
            }
            sequential = isSequential(marker);
        } else if (marker == startOfScan) {
            if (!frame || length < 3)
                return std::nullopt;
            frame->wholePictureHeld = !sequential || segment[0] < components;
            return frame;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

} // namespace orvik::platform
