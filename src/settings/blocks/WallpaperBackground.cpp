/*
 * Draws the desktop backdrop. It uses the shared WallpaperPicture scaled to cover the rect and
 * clipped to it, or a diagonal indigo-purple-orange gradient while there is no picture. The widget
 * renders paint() once into a pixmap at its device-pixel size, then copies only the dirty region
 * from it on each paint. The cache is rebuilt when the picture arrives, the size changes or the
 * pixel ratio changes.
 */
#include "settings/blocks/WallpaperBackground.h"

#include "settings/blocks/WallpaperPicture.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace orvik {

namespace {

// The platform's named indigo, purple and orange in their dark-appearance values.
const QColor darkIndigo(94, 92, 230);
const QColor darkPurple(191, 90, 242);
const QColor darkOrange(255, 159, 10);

} // namespace

WallpaperBackground::WallpaperBackground(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WallpaperBackground"));
    // paintEvent fills every dirty pixel from the cache, so Qt does not need to clear the area
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&WallpaperPicture::shared(), &WallpaperPicture::arrived, this, [this] {
        // Dropping the cache forces the next paint to render again, now with the picture instead
        // of the gradient.
        m_cache = QPixmap();
        update();
    });
}

void WallpaperBackground::paint(QPainter& painter, const QRectF& rect)
{
    if (rect.isEmpty())
        return;
    // The first call to picture() also asks for the picture, so the first backdrop painted starts
    // the read.
    if (const auto& picture = WallpaperPicture::shared().picture()) {
        // Aspect fill: scale until both sides are covered, centred, the rest cut off by the clip.
        const QSizeF source = picture->size();
        // Taking the larger ratio covers both sides. A 1400×788 picture in a 700×700 rect scales
        // by max(0.5, 0.888) ≈ 0.888 to about 1244×700, and the clip crops its left and right.
        const double scale = std::max(rect.width() / source.width(), rect.height() / source.height());
        const QSizeF shown = source * scale;
        const QRectF target(rect.center().x() - shown.width() / 2, rect.center().y() - shown.height() / 2,
                            shown.width(), shown.height());
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, *picture);
        painter.restore();
        return;
    }
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, darkIndigo);
    gradient.setColorAt(0.5, darkPurple);
    gradient.setColorAt(1, darkOrange);
    painter.fillRect(rect, gradient);
}

void WallpaperBackground::paintEvent(QPaintEvent* event)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // The cache is sized in device pixels, so a move to a screen with another ratio also rebuilds
    // it.
    if (m_cache.size() != pixels || m_cache.devicePixelRatio() != ratio) {
        m_cache = QPixmap(pixels);
        m_cache.setDevicePixelRatio(ratio);
        QPainter cachePainter(&m_cache);
        paint(cachePainter, rect());
    }
    QPainter painter(this);
    const QRect dirty = event->rect();
    // The source rect is the dirty rect scaled into device pixels, because the cache is measured
    // in them.
    painter.drawPixmap(dirty, m_cache,
                       QRectF(QPointF(dirty.topLeft()) * ratio, QSizeF(dirty.size()) * ratio).toRect());
}

} // namespace orvik
