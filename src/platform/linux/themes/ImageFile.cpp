#include "platform/linux/themes/ImageFile.h"

#include "platform/files/StoredFile.h"

#include <QBuffer>
#include <QFont>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <optional>

namespace orvik::platform {
namespace {

// An SVG inside an SVG inside an SVG is as deep as a picture needs.
constexpr int deepestNesting = 3;
constexpr int largestPictureMiB = 256;

bool isSvgFormat(const QByteArray& format)
{
    return format == "svg" || format == "svgz";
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

QImage drawSvg(const QByteArray& bytes, const ImageFile::Reading& reading)
{
    // A compressed SVG is not read: its links could not be taken out.
    if (bytes.startsWith("\x1f\x8b"))
        return {};
    const QByteArray clean = ImageFile::withoutOutsideLinks(bytes);
    if (clean.isEmpty())
        return {};
    QSvgRenderer renderer(clean);
    if (!renderer.isValid())
        return {};
    QSize size = fitted(renderer.defaultSize(), reading);
    if (!size.isValid() || size.isEmpty())
        return {};
    // A document can claim any size: it is drawn no larger than a raster picture is decoded.
    const double largest = double(largestPictureMiB) * 1024 * 1024 / 4;
    if (double(size.width()) * size.height() > largest)
        size = (QSizeF(size) * std::sqrt(largest / (double(size.width()) * size.height()))).toSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Qt's SVG text scales by the painter's point size: with the application's font set in
    // pixels (as the settings window sets it) every text of the picture came out empty.
    QFont font = painter.font();
    font.setPointSizeF(12);
    painter.setFont(font);
    renderer.render(&painter);
    return image;
}

QImage readRaster(const QByteArray& bytes, const QByteArray& format, const ImageFile::Reading& reading)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    // Decoded pixels are bounded too: a small file can claim an enormous picture.
    reader.setAllocationLimit(largestPictureMiB);
    const QSize natural = reader.size();
    const QSize size = fitted(natural, reading);
    if (natural.isValid() && size != natural)
        reader.setScaledSize(size);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Formats that cannot scale while they read, or that told no size, are scaled now.
    const QSize shown = fitted(image.size(), reading);
    if (image.size() != shown)
        image = image.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage decodeAs(const QByteArray& bytes, const QByteArray& format, const ImageFile::Reading& reading)
{
    if (isSvgFormat(format))
        return format == "svg" ? drawSvg(bytes, reading) : QImage();
    return readRaster(bytes, format, reading);
}

QByteArray guessedFormat(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader::imageFormat(&buffer);
}

bool isLink(QStringView attribute)
{
    return attribute == u"href" || attribute.endsWith(u":href");
}

QStringView localName(QStringView qualified)
{
    const qsizetype colon = qualified.lastIndexOf(u':');
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

QByteArray cleanSvg(const QByteArray& svg, int depth);

// A data: address as it may stay, or nothing: an SVG inside it is cleaned in turn.
std::optional<QString> cleanDataAddress(QStringView address, int depth)
{
    const qsizetype marker = address.lastIndexOf(u"base64,");
    if (marker < 0)
        return address.toString(); // not decoded by the renderer at all
    const QByteArray inner = QByteArray::fromBase64(address.mid(marker + 7).toLatin1());
    // Told apart as the renderer will: by the image plugins.
    const QByteArray format = guessedFormat(inner);
    if (!isSvgFormat(format))
        return address.toString();
    if (depth >= deepestNesting || format == "svgz")
        return std::nullopt;
    const QByteArray clean = cleanSvg(inner, depth);
    if (clean.isEmpty())
        return std::nullopt;
    return address.left(marker + 7).toString() + QString::fromLatin1(clean.toBase64());
}

QByteArray cleanSvg(const QByteArray& svg, int depth)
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
                        const std::optional<QString> clean = cleanDataAddress(address, depth + 1);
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

} // namespace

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
    const QByteArray named = reading.format.toLower();
    QImage image;
    if (!named.isEmpty())
        image = decodeAs(bytes, named, reading);
    if (image.isNull() && (named.isEmpty() || reading.guessOnFailure)) {
        const QByteArray format = guessedFormat(bytes);
        if (!format.isEmpty() && format != named)
            image = decodeAs(bytes, format, reading);
    }
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QByteArray ImageFile::withoutOutsideLinks(const QByteArray& svg)
{
    return cleanSvg(svg, 0);
}

} // namespace orvik::platform
