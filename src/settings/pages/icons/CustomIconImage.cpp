/*
 * Checks a URL before it may become a custom icon and builds the open panel's image filter, both
 * from what QImageReader reports for this Qt build.
 */
#include "settings/pages/icons/CustomIconImage.h"

#include <QFileInfo>
#include <QImageReader>

namespace orvik {

bool isAcceptableIconImage(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    const QFileInfo info(url.toLocalFile());
    if (!info.isFile())
        return false;
    QImageReader reader(info.filePath());
    return reader.canRead();
}

QStringList iconImageNameFilters()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    // One filter string holding every pattern; with only png and jpg readable it would be "Images
    // (*.png *.jpg)".
    return {QStringLiteral("Images (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')')};
}

} // namespace orvik
