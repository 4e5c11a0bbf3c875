#include "platform/linux/themes/ImageFile.h"

#include "platform/files/StoredFile.h"
#include "platform/linux/themes/BoundedCanvas.h"
#include "platform/linux/themes/JpegFrame.h"
#include "platform/linux/themes/PictureDeadline.h"
#include "platform/linux/themes/PngPicture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zlib.h>

#include <cmath>
#include <optional>
#include <vector>

namespace orvik::platform {
namespace {

// An SVG inside an SVG inside an SVG is as deep as a picture needs.
constexpr int deepestNesting = 3;
constexpr int elementsBetweenChecks = 256;
constexpr qint64 mebibyte = 1024 * 1024;
constexpr int largestIconSide = 512;

using Deadline = PictureDeadline;

// The bytes of a picture, which stop coming once the deadline has passed: the image readers then
// give up as on a file cut short.
class DeadlineBuffer : public QBuffer {
public:
    DeadlineBuffer(const QByteArray& bytes, const Deadline& deadline)
        : m_deadline(deadline)
    {
        setData(bytes);
        open(QIODevice::ReadOnly);
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        return m_deadline.passed() ? -1 : QBuffer::readData(data, maxSize);
    }

private:
    const Deadline& m_deadline;
};

bool isSvgFormat(const QByteArray& format)
{
    return format == "svg" || format == "svgz";
}

bool isGzip(const QByteArray& bytes)
{
    return bytes.startsWith("\x1f\x8b");
}

QSize fitted(const QSize& natural, const ImageFile::Reading& reading)
{
    const QSize into = reading.fitInto;
    if (!into.isValid() || into.isEmpty())
        return natural;
    if (!natural.isValid() || natural.isEmpty())
        return into;
    if (!reading.enlarge && natural.width() <= into.width() && natural.height() <= into.height())
        return natural;
    return natural.scaled(into, Qt::KeepAspectRatio);
}

QByteArray guessedFormat(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader::imageFormat(&buffer);
}

// A gzip stream inflated, up to `largest` bytes; empty when it is broken, cut short or larger.
QByteArray inflated(const QByteArray& bytes, qint64 largest, const Deadline& deadline)
{
    z_stream stream = {};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    QByteArray out;
    std::vector<char> chunk(64 * 1024);
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = uInt(chunk.size());
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk.data(), qsizetype(chunk.size() - stream.avail_out));
        if (out.size() > largest || deadline.passed())
            result = Z_DATA_ERROR;
        else if (result == Z_BUF_ERROR && stream.avail_in > 0)
            result = Z_OK; // room was made for more
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

// What cleaning an SVG may still take: elements, and pixels of the pictures inside it, which
// the renderer decodes whole.
struct SvgAllowance {
    const ImageFile::Budget& budget;
    const Deadline& deadline;
    int elementsLeft = 0;
    qint64 pixelsLeft = 0;
};

bool isLink(QStringView attribute)
{
    return attribute == u"href" || attribute.endsWith(u":href");
}

QStringView localName(QStringView qualified)
{
    const qsizetype colon = qualified.lastIndexOf(u':');
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

QByteArray cleanSvg(const QByteArray& svg, int depth, SvgAllowance& allowance);

// What `renderer` draws at `size`, or null when it ran out of time or a shape of it would cost
// more than `largestShapeWork`.
QImage rendered(QSvgRenderer& renderer, QSize size, double largestShapeWork, const Deadline& deadline)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    // The renderer draws the whole document in one call: what it asks for once the time is up,
    // or a shape that would cost too much to draw, is left out, and the picture given up.
    BoundedCanvas canvas(image, deadline, largestShapeWork);
    QPainter painter(&canvas);
    // Qt's SVG text scales by the painter's point size: with the application's font set in
    // pixels (as the settings window sets it) every text of the picture came out empty.
    QFont font = painter.font();
    font.setPointSizeF(12);
    painter.setFont(font);
    renderer.render(&painter);
    painter.end();
    return canvas.ranOut() ? QImage() : image;
}

// Takes the pixels of a picture of `size` inside an SVG from the allowance, when it has them.
bool takePixels(QSize size, SvgAllowance& allowance)
{
    if (!size.isValid() || size.isEmpty())
        return false;
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > allowance.pixelsLeft)
        return false;
    allowance.pixelsLeft -= pixels;
    return true;
}

// Whether the SVG document `svg`, shown as an image inside another, may stay: the image plugin
// draws it whole at its own size with none of the bounds here (a dashed path inside took 3 GB),
// so its pixels count against the allowance, and it is drawn here first, within the bounds.
bool drawsWithin(const QByteArray& svg, SvgAllowance& allowance)
{
    QSvgRenderer renderer(svg);
    const QSize size = renderer.defaultSize();
    return renderer.isValid() && takePixels(size, allowance) &&
           !rendered(renderer, size, allowance.budget.svgShapeWork, allowance.deadline).isNull();
}

// Whether a picture inside an SVG may stay: the renderer decodes it whole with Qt's readers, so
// its size counts against the allowance; a PNG must read whole here first, as libpng would print
// on standard error what breaks it in Qt's reader.
bool mayStay(const QByteArray& picture, const QByteArray& format, SvgAllowance& allowance)
{
    QSize size;
    if (format == "png") {
        const std::optional<PngPicture::Header> header = PngPicture::header(picture);
        if (!header)
            return false;
        size = header->size;
    } else {
        QBuffer buffer;
        buffer.setData(picture);
        buffer.open(QIODevice::ReadOnly);
        size = QImageReader(&buffer, format).size();
    }
    if (!takePixels(size, allowance))
        return false;
    if (format != "png")
        return true;
    const qint64 pixels = qint64(size.width()) * size.height();
    PngPicture::Limits limits;
    limits.pixels = pixels;
    limits.heldPixels = pixels;
    limits.cancelled = [&allowance] { return allowance.deadline.passed(); };
    return !PngPicture::read(picture, size, limits).isNull();
}

// A data: address as it may stay, or nothing: an SVG inside it is cleaned in turn.
std::optional<QString> cleanDataAddress(QStringView address, int depth, SvgAllowance& allowance)
{
    const qsizetype marker = address.lastIndexOf(u"base64,");
    if (marker < 0)
        return address.toString(); // not decoded by the renderer at all
    const QByteArray inner = QByteArray::fromBase64(address.mid(marker + 7).toLatin1());
    // Told apart as the renderer will: by the image plugins.
    const QByteArray format = guessedFormat(inner);
    if (!isSvgFormat(format))
        return format.isEmpty() || mayStay(inner, format, allowance) ? std::optional(address.toString())
                                                                     : std::nullopt;
    if (depth >= deepestNesting || format == "svgz")
        return std::nullopt;
    const QByteArray clean = cleanSvg(inner, depth, allowance);
    if (clean.isEmpty() || !drawsWithin(clean, allowance))
        return std::nullopt;
    return address.left(marker + 7).toString() + QString::fromLatin1(clean.toBase64());
}

QByteArray cleanSvg(const QByteArray& svg, int depth, SvgAllowance& allowance)
{
    QXmlStreamReader reader(svg);
    // As Qt's SVG reader takes them: "xlink:href" is the name, whatever the prefix is bound to.
    reader.setNamespaceProcessing(false);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            writer.writeStartDocument();
            break;
        case QXmlStreamReader::EndDocument:
            writer.writeEndDocument();
            break;
        case QXmlStreamReader::StartElement: {
            if (--allowance.elementsLeft < 0 ||
                (allowance.elementsLeft % elementsBetweenChecks == 0 && allowance.deadline.passed()))
                return {};
            const QStringView element = reader.qualifiedName();
            // An image's address is opened as a file unless it is a data: address, "#id" too.
            const bool isImage = localName(element) == u"image";
            writer.writeStartElement(element.toString());
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute& attribute : attributes) {
                QString value = attribute.value().toString();
                if (isLink(attribute.qualifiedName())) {
                    const QStringView address = QStringView(value).trimmed();
                    if (address.startsWith(u"data:", Qt::CaseInsensitive)) {
                        const std::optional<QString> clean = cleanDataAddress(address, depth + 1, allowance);
                        if (!clean)
                            continue;
                        value = *clean;
                    } else if (isImage || !address.startsWith(u'#')) {
                        continue;
                    }
                }
                writer.writeAttribute(attribute.qualifiedName().toString(), value);
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else
                writer.writeCharacters(reader.text().toString());
            break;
        default:
            // The document type with its entities (already expanded where they were used),
            // processing instructions (style sheets), comments and entities left unresolved.
            break;
        }
    }
    if (reader.hasError())
        return {};
    return out;
}

// The SVG document in `bytes` (inflated when compressed) ready for the renderer, or nothing.
QByteArray cleanDocument(const QByteArray& bytes, const ImageFile::Budget& budget, const Deadline& deadline)
{
    const QByteArray svg = isGzip(bytes) ? inflated(bytes, budget.svgBytes, deadline) : bytes;
    if (svg.isEmpty() || svg.size() > budget.svgBytes)
        return {};
    SvgAllowance allowance{budget, deadline, budget.svgElements, budget.heldPixels};
    return cleanSvg(svg, 0, allowance);
}

QImage drawSvg(const QByteArray& bytes, const ImageFile::Reading& reading, const Deadline& deadline)
{
    const QByteArray clean = cleanDocument(bytes, reading.budget, deadline);
    if (clean.isEmpty() || deadline.passed())
        return {};
    QSvgRenderer renderer(clean);
    if (!renderer.isValid())
        return {};
    QSize size = fitted(renderer.defaultSize(), reading);
    if (!size.isValid() || size.isEmpty())
        return {};
    // A document can claim any size: it is drawn no larger than a picture is held.
    const double largest = double(reading.budget.heldPixels);
    if (double(size.width()) * size.height() > largest)
        size = (QSizeF(size) * std::sqrt(largest / (double(size.width()) * size.height()))).toSize();
    if (size.isEmpty() || deadline.passed())
        return {};
    return rendered(renderer, size, reading.budget.svgShapeWork, deadline);
}

QImage readPng(const QByteArray& bytes, const ImageFile::Reading& reading, const Deadline& deadline)
{
    const std::optional<PngPicture::Header> header = PngPicture::header(bytes);
    if (!header)
        return {};
    PngPicture::Limits limits;
    limits.pixels = reading.budget.pixels;
    limits.heldPixels = reading.budget.heldPixels;
    limits.cancelled = [&deadline] { return deadline.passed(); };
    return PngPicture::read(bytes, fitted(header->size, reading), limits);
}

// Whether the picture `reader` reads from `bytes` is within `budget` by what its header says (one
// whose header tells no size is bounded when its pixels are made).
bool headerWithinBudget(QImageReader& reader, const QByteArray& bytes, const QByteArray& format,
                        const ImageFile::Budget& budget)
{
    const QSize size = reader.size();
    if (!size.isValid())
        return true;
    const qint64 pixels = qint64(size.width()) * size.height();
    // Formats that cannot scale while they read hold the whole picture.
    const bool scalesWhileReading = reader.supportsOption(QImageIOHandler::ScaledSize);
    if (pixels > budget.pixels || (!scalesWhileReading && pixels > budget.heldPixels))
        return false;
    if (format != "jpeg" && format != "jpg")
        return true;
    // A JPEG decoded in several scans holds two bytes for each sample of the whole picture: as
    // many as twice the bytes of the pixels held at once, four samples a pixel (a progressive
    // photograph of 24 million pixels, its colours halved both ways, takes 72 MB).
    const std::optional<JpegFrame> frame = JpegFrame::read(bytes);
    return !frame || !frame->wholePictureHeld ||
           frame->samplesPerPixel * double(pixels) <= 4 * double(budget.heldPixels);
}

QImage readRaster(const QByteArray& bytes, const QByteArray& format, const ImageFile::Reading& reading,
                  const Deadline& deadline)
{
    DeadlineBuffer buffer(bytes, deadline);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    // What the header does not tell is bounded when the pixels are made.
    reader.setAllocationLimit(int(reading.budget.heldPixels * 4 / mebibyte) + 1);
    if (!headerWithinBudget(reader, bytes, format, reading.budget))
        return {};
    const QSize natural = reader.size();
    const QSize size = fitted(natural, reading);
    if (natural.isValid() && size != natural)
        reader.setScaledSize(size);
    QImage image = reader.read();
    if (image.isNull() || deadline.passed())
        return {};
    // Formats that cannot scale while they read, or that told no size, are scaled now.
    const QSize shown = fitted(image.size(), reading);
    if (image.size() != shown)
        image = image.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage decodeAs(const QByteArray& bytes, const QByteArray& format, const ImageFile::Reading& reading,
                const Deadline& deadline)
{
    if (isSvgFormat(format))
        return drawSvg(bytes, reading, deadline);
    if (format == "png")
        return readPng(bytes, reading, deadline);
    return readRaster(bytes, format, reading, deadline);
}

// Whether `bytes` hold a picture of `format` within `budget`, by what the decoders read first.
bool looksDrawable(const QByteArray& bytes, const QByteArray& format, const ImageFile::Budget& budget)
{
    if (isSvgFormat(format)) {
        // Drawn as large as an icon is (256 points, at twice the pixels on a dense screen): a
        // document within its other bounds may still hold a shape too costly to draw.
        ImageFile::Reading reading;
        reading.fitInto = QSize(largestIconSide, largestIconSide);
        reading.budget = budget;
        return !drawSvg(bytes, reading, Deadline(budget.milliseconds)).isNull();
    }
    if (format == "png") {
        const std::optional<PngPicture::Header> header = PngPicture::header(bytes);
        return header && qint64(header->size.width()) * header->size.height() <= budget.pixels;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    return reader.canRead() && headerWithinBudget(reader, bytes, format, budget);
}

} // namespace

ImageFile::Budget ImageFile::smallBudget()
{
    Budget budget;
    budget.pixels = 4 * 1024 * 1024;
    budget.heldPixels = 1024 * 1024;
    budget.svgBytes = 256 * 1024;
    budget.svgElements = 4000;
    budget.svgShapeWork = 400'000;
    budget.milliseconds = 250;
    return budget;
}

QImage ImageFile::read(const QString& path, const Reading& reading)
{
    const StoredFile file = StoredFile::read(path, largestFile);
    if (file.state != StoredFile::State::read)
        return {};
    return decode(file.bytes, reading);
}

QImage ImageFile::decode(const QByteArray& bytes, const Reading& reading)
{
    if (bytes.isEmpty())
        return {};
    const Deadline deadline(reading.budget.milliseconds);
    const QByteArray named = reading.format.toLower();
    QImage image;
    if (!named.isEmpty())
        image = decodeAs(bytes, named, reading, deadline);
    if (image.isNull() && (named.isEmpty() || reading.guessOnFailure) && !deadline.passed()) {
        const QByteArray format = guessedFormat(bytes);
        if (!format.isEmpty() && format != named)
            image = decodeAs(bytes, format, reading, deadline);
    }
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

const QStringList& ImageFile::drawableSuffixes()
{
    static const QStringList suffixes = [] {
        QStringList names{QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("svgz")};
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            names.append(QString::fromLatin1(format).toLower());
        names.removeDuplicates();
        return names;
    }();
    return suffixes;
}

bool ImageFile::isDrawable(const QString& name, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    // As the reader takes a file: in the format its ending names, else in the one its bytes tell.
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (isSvgFormat(suffix.toLatin1()) && looksDrawable(bytes, suffix.toLatin1(), Budget()))
        return true;
    const QByteArray format = guessedFormat(bytes);
    return drawableSuffixes().contains(QString::fromLatin1(format)) && looksDrawable(bytes, format, Budget());
}

QByteArray ImageFile::withoutOutsideLinks(const QByteArray& svg)
{
    const Budget budget;
    const Deadline deadline(budget.milliseconds);
    SvgAllowance allowance{budget, deadline, budget.svgElements, budget.heldPixels};
    return cleanSvg(svg, 0, allowance);
}

} // namespace orvik::platform
