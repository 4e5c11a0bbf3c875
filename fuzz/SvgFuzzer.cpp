// SVG pictures from files the dock does not own (themes, icon packs, custom icons, stacks): what
// is left of a document for the renderer links to nothing outside it, however the link is
// written, and cleaning it again changes nothing.
#include "platform/linux/themes/ImageFile.h"

#include "support/FuzzEnvironment.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <cstdint>
#include <cstdlib>

using namespace orvik;

namespace {

// Whether the renderer could open something outside the document from `svg`: a link that is
// neither to the document's own parts nor a data: address (an image's, neither but data:), a
// processing instruction, or a document type.
bool linksOutside(const QByteArray& svg)
{
    QXmlStreamReader reader(svg);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return true;
        case QXmlStreamReader::StartElement: {
            const QStringView element = reader.qualifiedName();
            const bool isImage = element == u"image" || element.endsWith(u":image");
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                const QStringView name = attribute.qualifiedName();
                if (name != u"href" && !name.endsWith(u":href"))
                    continue;
                const QStringView value = attribute.value().trimmed();
                if (!value.startsWith(u"data:", Qt::CaseInsensitive) && (isImage || !value.startsWith(u'#')))
                    return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    const QByteArray svg(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray clean = platform::ImageFile::withoutOutsideLinks(svg);
    if (clean.isEmpty())
        return 0;
    if (linksOutside(clean))
        std::abort();
    if (platform::ImageFile::withoutOutsideLinks(clean) != clean)
        std::abort();
    return 0;
}
