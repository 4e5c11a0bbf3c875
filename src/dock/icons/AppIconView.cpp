#include "dock/icons/AppIconView.h"

#include "dock/icons/IconCache.h"
#include "dock/look/PictureBounds.h"
#include "model/DockGeometry.h"
#include "painting/ContinuousRoundedRect.h"
#include "painting/ScaledPixmap.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace orvik {
namespace {

// Device pixels per logical pixel for what `painter` paints on.
double deviceScale(const QPainter& painter)
{
    const double transformScale = std::sqrt(std::abs(painter.worldTransform().determinant()));
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    return std::max(transformScale * dpr, 0.01);
}

// `length` device pixels rounded up, or fewer: an icon is never rendered larger than the shorter
// side of the screen it is drawn for, rounded up to its cache step included.
int boundedSide(double length, const QPaintDevice* device)
{
    const QSize screen = PictureBounds::screenPixels(device);
    const int most = std::max(1, std::min(screen.width(), screen.height()));
    int side = length > 1 ? static_cast<int>(std::ceil(std::min(length, double(most)))) : 1;
    while (side > 1 && IconCache::bucketSide(side) > most)
        --side;
    return side;
}

} // namespace

AppIconView::Shape AppIconView::shapeGeometry(double width, double height, double cornerFraction)
{
    Shape shape;
    shape.cornerFraction = std::isfinite(cornerFraction) ? std::clamp(cornerFraction, 0.0, 0.5) : 0.0;
    shape.inner = QSizeF(0.86 * width, 0.86 * height);
    shape.side = std::max(shape.inner.width(), shape.inner.height());
    shape.scale = 1.0 + 0.14 * (1.0 - 2.0 * shape.cornerFraction);
    shape.cornerRadius = shape.cornerFraction * std::min(shape.inner.width(), shape.inner.height());
    const QPointF center(width / 2.0, height / 2.0);
    const double drawn = shape.side * shape.scale;
    shape.imageRect = QRectF(center.x() - drawn / 2.0, center.y() - drawn / 2.0, drawn, drawn);
    shape.clipRect = QRectF(center.x() - shape.inner.width() / 2.0, center.y() - shape.inner.height() / 2.0,
                            shape.inner.width(), shape.inner.height());
    return shape;
}

QImage AppIconView::renderShaped(const QImage& trimmed, QSize size, double cornerFraction)
{
    // Larger than any screen, or more than memory gives, it is not made at all.
    if (!size.isEmpty() && !PictureBounds::fits(size, nullptr)) {
        return {};
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return image;
    }
    image.fill(Qt::transparent);
    if (trimmed.isNull() || size.isEmpty()) {
        return image;
    }
    const Shape shape = shapeGeometry(size.width(), size.height(), cornerFraction);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(ContinuousRoundedRect::path(shape.clipRect, shape.cornerRadius));
    // A trimmed image that is not square is stretched to the square.
    painter.drawImage(shape.imageRect, trimmed);
    return image;
}

void AppIconView::paint(QPainter& painter, const QRectF& frame, const QString& path,
                        const DockSettings& settings, IconCache& cache)
{
    if (!(frame.width() > 0 && frame.height() > 0)) {
        return;
    }
    const double scale = deviceScale(painter);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!settings.customIconShape) {
        // Every cached icon is square: fit the square into the frame, centred.
        const double side = std::min(frame.width(), frame.height());
        const QRectF target(frame.center().x() - side / 2.0, frame.center().y() - side / 2.0, side, side);
        const QPixmap pixmap = cache.pixmap(path, boundedSide(side * scale, painter.device()));
        drawScaledPixmap(painter, target, pixmap, QRectF(pixmap.rect()));
    } else {
        // Render at a bucketed size with the frame's aspect, then draw scaled to the frame.
        const double longer = std::max(frame.width(), frame.height()) * scale;
        const int bucket = IconCache::bucketSide(boundedSide(longer, painter.device()));
        const double ratio = bucket / std::max(longer, 1e-6);
        const QSize size(std::max(1, static_cast<int>(std::lround(frame.width() * scale * ratio))),
                         std::max(1, static_cast<int>(std::lround(frame.height() * scale * ratio))));
        const double fraction = std::isfinite(settings.iconCornerFraction)
                                    ? std::clamp(settings.iconCornerFraction, 0.0, 0.5)
                                    : 0.0;
        const QString key = QStringLiteral("shaped|%1x%2|%3|%4")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(std::lround(fraction * 10000))
                                .arg(path);
        const QPixmap pixmap = cache.cachedPixels(key, [&] {
            // The trimmed icon is drawn once as large as the dock shows it magnified, so that a
            // sweep's larger sizes come from it too.
            const double magnified =
                settings.iconSize * std::max(1.0, DockGeometry::effectiveMagnification(settings));
            const int masterSide =
                std::max(bucket, IconCache::bucketSide(static_cast<int>(std::ceil(magnified * scale))));
            return renderShaped(cache.trimmedIcon(path, masterSide), size, fraction);
        });
        drawScaledPixmap(painter, frame, pixmap, QRectF(pixmap.rect()));
    }
    painter.restore();
}

} // namespace orvik
