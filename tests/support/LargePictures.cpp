#include "LargePictures.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

namespace orvik::test {
namespace {

void appendChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    quint32 length = qToBigEndian(quint32(data.size()));
    png.append(reinterpret_cast<const char*>(&length), 4);
    const QByteArray typed = QByteArray(type, 4) + data;
    png.append(typed);
    quint32 crc = qToBigEndian(
        quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
    png.append(reinterpret_cast<const char*>(&crc), 4);
}

// The seven passes of Adam7: first column and row, column and row steps.
constexpr std::array<std::array<int, 4>, 7> adam7{
    {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};

} // namespace

QByteArray solidPng(int width, int height, bool interlaced, QColor color)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, '\0');
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 6; // RGBA
    header[12] = interlaced ? 1 : 0;
    appendChunk(png, "IHDR", header);

    z_stream stream = {};
    deflateInit(&stream, 9);
    QByteArray compressed;
    std::vector<unsigned char> out(1 << 16);
    const auto feed = [&](const unsigned char* data, std::size_t size, int flush) {
        stream.next_in = const_cast<Bytef*>(data);
        stream.avail_in = uInt(size);
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            compressed.append(reinterpret_cast<const char*>(out.data()),
                              qsizetype(out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    };
    std::vector<unsigned char> row(1 + std::size_t(width) * 4);
    for (int x = 0; x < width; ++x) {
        row[1 + 4 * x] = static_cast<unsigned char>(color.red());
        row[2 + 4 * x] = static_cast<unsigned char>(color.green());
        row[3 + 4 * x] = static_cast<unsigned char>(color.blue());
        row[4 + 4 * x] = 255;
    }
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            feed(row.data(), row.size(), Z_NO_FLUSH);
    } else {
        for (const auto& [x0, y0, dx, dy] : adam7) {
            const int columns = width > x0 ? (width - x0 + dx - 1) / dx : 0;
            const int rows = height > y0 ? (height - y0 + dy - 1) / dy : 0;
            if (columns == 0)
                continue;
            for (int y = 0; y < rows; ++y)
                feed(row.data(), 1 + std::size_t(columns) * 4, Z_NO_FLUSH);
        }
    }
    feed(nullptr, 0, Z_FINISH);
    deflateEnd(&stream);
    // In chunks of at most 1 MiB, as encoders write them.
    for (qsizetype at = 0; at < compressed.size(); at += 1 << 20)
        appendChunk(png, "IDAT", compressed.mid(at, 1 << 20));
    appendChunk(png, "IEND", {});
    return png;
}

QByteArray manyPathsSvg(int paths)
{
    QByteArray svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
    for (int i = 0; i < paths; ++i) {
        const int x = (i * 37) % 250;
        const int y = (i * 91) % 250;
        svg += QStringLiteral("<path d=\"M%1 %2 l6 0 l-3 5 z M%3 %4 l2 2\" fill=\"#%5\" opacity=\"0.5\"/>\n")
                   .arg(x)
                   .arg(y)
                   .arg(x + 1)
                   .arg(y + 1)
                   .arg((i * 2654435761u) & 0xffffff, 6, 16, QLatin1Char('0'))
                   .toLatin1();
    }
    svg += "</svg>\n";
    return svg;
}

QByteArray gzipped(const QByteArray& bytes)
{
    z_stream stream = {};
    deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray layeredSvg(int layers)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\">\n";
    for (int i = 0; i < layers; ++i)
        svg += QStringLiteral("<path d=\"M%1 0 L256 %1 L256 256 L0 256 Z\" fill=\"#%2\" opacity=\"0.02\"/>\n")
                   .arg(i % 7)
                   .arg((i * 2654435761u) & 0xffffff, 6, 16, QLatin1Char('0'))
                   .toLatin1();
    svg += "</svg>\n";
    return svg;
}

namespace {

// An SVG document of 256 by 256 holding `body`.
QByteArray svgOf(const QByteArray& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">" +
           body + "</svg>\n";
}

// A path from the middle, to and fro along a diagonal `segments` times.
QByteArray toAndFro(int segments, int side)
{
    const QByteArray there = "l" + QByteArray::number(side) + ' ' + QByteArray::number(side);
    const QByteArray back = "l-" + QByteArray::number(side) + '-' + QByteArray::number(side);
    QByteArray path = "M100 100";
    path.reserve(path.size() + qsizetype(segments) * (there.size() + 1));
    for (int i = 0; i < segments; ++i)
        path += i % 2 == 0 ? there : back;
    return path;
}

void appendSegment(QByteArray& jpeg, uchar marker, const QByteArray& data)
{
    jpeg.append(char(0xff));
    jpeg.append(char(marker));
    jpeg.append(char((data.size() + 2) >> 8));
    jpeg.append(char((data.size() + 2) & 0xff));
    jpeg.append(data);
}

} // namespace

QByteArray dashedPathSvg(int segments)
{
    return svgOf("<path d=\"" + toAndFro(segments, 9) +
                 "\" fill=\"none\" stroke=\"#2878c8\" stroke-width=\"40\" stroke-dasharray=\"0.01\"/>");
}

QByteArray roundJoinedSvg(int segments, int width)
{
    return svgOf("<path d=\"" + toAndFro(segments, 9) +
                 "\" fill=\"none\" stroke=\"#2878c8\" stroke-width=\"" + QByteArray::number(width) +
                 "\" stroke-linejoin=\"round\"/>");
}

QByteArray farCurvesSvg(int curves)
{
    QByteArray path = "M128 128";
    for (int i = 0; i < curves; ++i)
        path += "c-1000000-1000000 1000000-1000000 0 0";
    return svgOf("<path d=\"" + path + "\" fill=\"#2878c8\"/>");
}

QByteArray nestingSvg(const QByteArray& inner, int width, int height)
{
    const QByteArray w = QByteArray::number(width);
    const QByteArray h = QByteArray::number(height);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
           w + "\" height=\"" + h + "\"><image width=\"" + w + "\" height=\"" + h +
           "\" xlink:href=\"data:image/svg+xml;base64," + inner.toBase64() + "\"/></svg>\n";
}

QByteArray progressiveJpeg(int width, int height)
{
    QByteArray jpeg("\xff\xd8", 2);
    // One quantisation table of ones.
    appendSegment(jpeg, 0xdb, QByteArray(1, '\0') + QByteArray(64, '\1'));
    // A progressive frame: 8 bits, the size, three components sampled 1 by 1 with table 0.
    QByteArray frame(6, '\0');
    frame[0] = 8;
    frame[1] = char(height >> 8);
    frame[2] = char(height & 0xff);
    frame[3] = char(width >> 8);
    frame[4] = char(width & 0xff);
    frame[5] = 3;
    for (const char id : {1, 2, 3})
        frame += QByteArray(1, id) + QByteArray("\x11\x00", 2);
    appendSegment(jpeg, 0xc2, frame);
    // A DC table with one code, "0", for a difference of none.
    QByteArray table(17, '\0');
    table[1] = 1;
    appendSegment(jpeg, 0xc4, table + QByteArray(1, '\0'));
    // The first scan: the DC coefficients of all three components, then one bit for each block.
    appendSegment(jpeg, 0xda, QByteArray("\x03\x01\x00\x02\x00\x03\x00\x00\x00\x00", 10));
    const qint64 blocks = 3 * qint64((width + 7) / 8) * ((height + 7) / 8);
    jpeg += QByteArray(qsizetype((blocks + 7) / 8), '\0');
    jpeg += QByteArray("\xff\xd9", 2);
    return jpeg;
}

} // namespace orvik::test
