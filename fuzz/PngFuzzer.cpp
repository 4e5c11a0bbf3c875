// PNG pictures from files the dock does not own (themes, icon packs, custom icons, the shelf),
// read row by row through libpng: whatever the bytes, reading ends, prints nothing, stays
// within what it may hold, and gives either nothing or a picture of exactly the size asked.
#include "platform/linux/themes/PngPicture.h"

#include "support/FuzzEnvironment.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <cstdlib>

using namespace orvik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    const QByteArray png(reinterpret_cast<const char*>(data), qsizetype(size));
    platform::PngPicture::Limits limits;
    limits.pixels = 4'000'000;
    limits.heldPixels = 1'000'000;
    for (const QSize asked : {QSize(), QSize(32, 32), QSize(7, 300)}) {
        const QImage image = platform::PngPicture::read(png, asked, limits);
        if (image.isNull())
            continue;
        if (asked.isValid() && image.size() != asked)
            std::abort();
        if (qint64(image.width()) * image.height() > limits.heldPixels)
            std::abort();
    }
    return 0;
}
