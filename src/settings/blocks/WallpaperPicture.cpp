#include "settings/blocks/WallpaperPicture.h"

#include "platform/linux/x11/DesktopPicture.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace orvik {

WallpaperPicture& WallpaperPicture::shared()
{
    static auto* picture = new WallpaperPicture;
    return *picture;
}

const std::optional<QImage>& WallpaperPicture::picture()
{
    if (!m_asked) {
        m_asked = true;
        m_asking = new QObject(this);
        // Read at about the copy's size: a strip taller than the copy is bounded to it comes narrower.
        platform::DesktopPicture::shared().read(QSize(redrawnWidth, redrawnWidth * 4), m_asking,
                                                [this](const QImage& image) { take(image); });
    }
    return m_picture;
}

void WallpaperPicture::take(const QImage& image)
{
    if (m_asking)
        m_asking->deleteLater();
    m_picture = redrawn(image);
    if (m_picture)
        emit arrived();
}

void WallpaperPicture::redrawOnArrival(QWidget* widget)
{
    connect(this, &WallpaperPicture::arrived, widget, [widget] { widget->update(); });
}

std::optional<QImage> WallpaperPicture::redrawn(const QImage& picture)
{
    if (picture.isNull())
        return std::nullopt;
    const double width = std::max(picture.width(), 1);
    const int height = std::max(1, static_cast<int>(std::lround(picture.height() * redrawnWidth / width)));
    // Redrawing to a far taller copy would only cost memory; such strips are squeezed to four times their
    // width.
    const int boundedHeight = std::min(height, redrawnWidth * 4);
    QImage copy = picture.convertToFormat(QImage::Format_RGB32)
                      .scaled(redrawnWidth, boundedHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    copy.setDevicePixelRatio(1);
    return copy;
}

void WallpaperPicture::resetForTesting()
{
    delete m_asking.data();
    m_picture.reset();
    m_asked = false;
}

} // namespace orvik
