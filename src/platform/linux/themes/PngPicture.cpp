#include "platform/linux/themes/PngPicture.h"

#include <QtEndian>

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace orvik::platform {
namespace {

// A picture this small is read whole even when interlaced, rather than from its first pass.
constexpr qint64 smallPixels = 1024 * 1024;
constexpr int rowsBetweenChecks = 32;
// Text and colour profiles beyond this are not taken.
constexpr png_alloc_size_t largestChunk = 8 * 1024 * 1024;

struct Input {
    const uchar* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
};

void readInput(png_structp png, png_bytep out, std::size_t length)
{
    auto* input = static_cast<Input*>(png_get_io_ptr(png));
    if (length > input->size - input->at)
        png_error(png, "truncated");
    std::memcpy(out, input->data + input->at, length);
    input->at += length;
}

[[noreturn]] void leave(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void keepQuiet(png_structp, png_const_charp) {}

// libpng leaves a failing call by longjmp, which must pass over no C++ object that has to be
// destroyed: each call that may fail is made here, in a frame that holds none.
template <typename Call> bool guarded(png_structp png, Call call)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    call();
    return true;
}

// Whether every chunk up to IEND lies within `bytes`. libpng sizes a text chunk's buffer from the
// length the chunk declares before it reads a byte of it, so a few hundred bytes that claim a
// chunk of two gigabytes would have it ask for two gigabytes; no such chunk can be whole here.
bool chunksWithin(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const std::size_t size = std::size_t(bytes.size());
    std::size_t at = 8;
    while (at + 8 <= size) {
        const std::size_t length = qFromBigEndian<quint32>(data + at);
        if (length > size - at - 8)
            return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0)
            return true;
        at += 12 + length;
    }
    return true;
}

int ceilDiv(int a, int b)
{
    return (a + b - 1) / b;
}

// Averages rows of RGBA pixels in blocks of `factor` by `factor` as they come, premultiplied.
class Averager {
public:
    Averager(int width, int height, int factor)
        : m_width(width)
        , m_height(height)
        , m_factor(factor)
        , m_image(ceilDiv(width, factor), ceilDiv(height, factor), QImage::Format_ARGB32_Premultiplied)
        , m_sums(std::size_t(ceilDiv(width, factor)) * 4, 0)
    {}

    bool isValid() const { return !m_image.isNull(); }

    void add(const uchar* rgba)
    {
        for (int x = 0; x < m_width; ++x) {
            const uchar* pixel = rgba + 4 * x;
            const unsigned alpha = pixel[3];
            std::uint64_t* sum = &m_sums[std::size_t(x / m_factor) * 4];
            sum[0] += (pixel[0] * alpha + 127) / 255;
            sum[1] += (pixel[1] * alpha + 127) / 255;
            sum[2] += (pixel[2] * alpha + 127) / 255;
            sum[3] += alpha;
        }
        ++m_rowsInBlock;
        ++m_row;
        if (m_rowsInBlock == m_factor || m_row == m_height)
            flush();
    }

    QImage image() const { return m_image; }

private:
    void flush()
    {
        auto* out = reinterpret_cast<QRgb*>(m_image.scanLine((m_row - 1) / m_factor));
        for (int column = 0; column < m_image.width(); ++column) {
            const int columns = std::min(m_factor, m_width - column * m_factor);
            const std::uint64_t count = std::uint64_t(columns) * std::uint64_t(m_rowsInBlock);
            std::uint64_t* sum = &m_sums[std::size_t(column) * 4];
            const auto mean = [count](std::uint64_t total) { return int((total + count / 2) / count); };
            out[column] = qRgba(mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3]));
            std::fill(sum, sum + 4, 0);
        }
        m_rowsInBlock = 0;
    }

    int m_width;
    int m_height;
    int m_factor;
    QImage m_image;
    std::vector<std::uint64_t> m_sums;
    int m_rowsInBlock = 0;
    int m_row = 0;
};

// The largest whole factor by which `source` can be averaged down and still cover `target`.
int reduction(QSize source, QSize target)
{
    return std::max(1, std::min(source.width() / std::max(1, target.width()),
                                source.height() / std::max(1, target.height())));
}

class Reader {
public:
    explicit Reader(const QByteArray& bytes)
        : m_input{reinterpret_cast<const uchar*>(bytes.constData()), std::size_t(bytes.size()), 0}
    {
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, leave, keepQuiet);
        if (m_png)
            m_info = png_create_info_struct(m_png);
    }
    ~Reader() { png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    QImage read(QSize size, const PngPicture::Limits& limits)
    {
        if (!m_png || !m_info)
            return {};
        png_structp png = m_png;
        png_infop info = m_info;
        Input* input = &m_input;
        if (!guarded(png, [&] {
                png_set_read_fn(png, input, readInput);
                png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
                png_set_chunk_malloc_max(png, largestChunk);
                png_set_benign_errors(png, 1);
                png_read_info(png, info);
            }))
            return {};
        png_uint_32 width = 0;
        png_uint_32 height = 0;
        int depth = 0;
        int colour = 0;
        int interlace = 0;
        png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
        const QSize natural{int(width), int(height)};
        const qint64 pixels = qint64(width) * qint64(height);
        if (natural.isEmpty() || pixels > limits.pixels)
            return {};
        const QSize target = size.isValid() && !size.isEmpty() ? size : natural;

        // What is read: the whole picture, or an interlaced one's first pass.
        const bool interlaced = interlace != PNG_INTERLACE_NONE;
        const QSize firstPass{ceilDiv(int(width), 8), ceilDiv(int(height), 8)};
        bool firstPassOnly = false;
        if (interlaced && pixels > smallPixels && firstPass.width() >= target.width() &&
            firstPass.height() >= target.height())
            firstPassOnly = true;
        else if (interlaced && pixels > limits.heldPixels)
            return {};
        const QSize source = firstPassOnly ? firstPass : natural;
        const int factor = reduction(source, target);
        if (qint64(ceilDiv(source.width(), factor)) * ceilDiv(source.height(), factor) > limits.heldPixels)
            return {};

        int passes = 1;
        if (!guarded(png, [&] {
                if (colour == PNG_COLOR_TYPE_PALETTE)
                    png_set_palette_to_rgb(png);
                if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
                    png_set_expand_gray_1_2_4_to_8(png);
                if (png_get_valid(png, info, PNG_INFO_tRNS))
                    png_set_tRNS_to_alpha(png);
                if (depth == 16)
                    png_set_strip_16(png);
                if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
                    png_set_gray_to_rgb(png);
                if (!(colour & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
                    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
                if (interlaced && !firstPassOnly)
                    passes = png_set_interlace_handling(png);
                png_read_update_info(png, info);
            }))
            return {};
        const std::size_t rowBytes = png_get_rowbytes(png, info);
        if (rowBytes != std::size_t(width) * 4)
            return {};

        Averager averager(source.width(), source.height(), factor);
        if (!averager.isValid())
            return {};
        const auto cancelled = [&limits](int row) {
            return row % rowsBetweenChecks == 0 && limits.cancelled && limits.cancelled();
        };
        if (interlaced && !firstPassOnly) {
            // Each pass fills in pixels of every row: the rows are kept until the last.
            std::vector<uchar> whole(rowBytes * height);
            for (int pass = 0; pass < passes; ++pass) {
                for (png_uint_32 y = 0; y < height; ++y) {
                    png_bytep row = whole.data() + rowBytes * y;
                    if (cancelled(int(y)) || !guarded(png, [&] { png_read_row(png, row, nullptr); }))
                        return {};
                }
            }
            for (png_uint_32 y = 0; y < height; ++y)
                averager.add(whole.data() + rowBytes * y);
        } else {
            std::vector<uchar> row(rowBytes);
            png_bytep data = row.data();
            for (int y = 0; y < source.height(); ++y) {
                if (cancelled(y) || !guarded(png, [&] { png_read_row(png, data, nullptr); }))
                    return {};
                averager.add(data);
            }
        }
        // A whole picture must end as a PNG ends; text may follow its pixels.
        if (!firstPassOnly && !guarded(png, [&] { png_read_end(png, info); }))
            return {};

        QImage image = averager.image();
        if (image.size() != target)
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        png_textp texts = nullptr;
        int count = 0;
        png_get_text(png, info, &texts, &count);
        for (int i = 0; i < count; ++i) {
            if (texts[i].key && texts[i].text)
                image.setText(QString::fromLatin1(texts[i].key),
                              QString::fromUtf8(texts[i].text, qsizetype(texts[i].text_length)));
        }
        return image;
    }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    Input m_input;
};

} // namespace

std::optional<PngPicture::Header> PngPicture::header(const QByteArray& bytes)
{
    // The signature, then the IHDR chunk: its length, its type, width, height, bit depth, colour
    // type, compression, filter and interlace method.
    if (bytes.size() < 33 || !bytes.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8)) ||
        bytes.mid(12, 4) != "IHDR")
        return std::nullopt;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const quint32 width = qFromBigEndian<quint32>(data + 16);
    const quint32 height = qFromBigEndian<quint32>(data + 20);
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
        return std::nullopt;
    return Header{QSize(int(width), int(height)), data[28] != 0};
}

QImage PngPicture::read(const QByteArray& bytes, QSize size, const Limits& limits)
{
    if (!header(bytes) || !chunksWithin(bytes))
        return {};
    Reader reader(bytes);
    return reader.read(size, limits);
}

} // namespace orvik::platform
