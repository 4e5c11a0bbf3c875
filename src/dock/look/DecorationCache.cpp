#include "dock/look/DecorationCache.h"

#include "painting/ScaledPixmap.h"

#include <QCache>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace orvik {
namespace {

QCache<QString, QPixmap>& decorations()
{
    static QCache<QString, QPixmap> pixmaps(4 * 1024 * 1024);
    return pixmaps;
}

} // namespace

void DecorationCache::draw(QPainter& painter, const QRectF& frame, double margin, const QString& key,
                           const std::function<void(QPainter&)>& paint)
{
    if (frame.isEmpty()) {
        return;
    }
    const double transformScale = std::sqrt(std::abs(painter.worldTransform().determinant()));
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double scale = std::max(transformScale * dpr, 0.01);
    const QSizeF logical = frame.size() + QSizeF(2 * margin, 2 * margin);
    const QSize device(static_cast<int>(std::ceil(logical.width() * scale)),
                       static_cast<int>(std::ceil(logical.height() * scale)));
    const QString fullKey =
        QStringLiteral("%1|%2x%3|%4").arg(key).arg(device.width()).arg(device.height()).arg(scale);
    QPixmap* pixmap = decorations().object(fullKey);
    if (!pixmap) {
        QImage image(device, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.scale(scale, scale);
            p.translate(margin, margin);
            paint(p);
        }
        pixmap = new QPixmap(QPixmap::fromImage(image));
        const QPixmap copy = *pixmap;
        if (!decorations().insert(fullKey, pixmap, device.width() * device.height() * 4)) {
            // Larger than the whole cache: draw it this once.
            const QRectF target = frame.adjusted(-margin, -margin, margin, margin);
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            drawScaledPixmap(painter, QRectF(target.topLeft(), QSizeF(device) / scale), copy,
                             QRectF(copy.rect()));
            painter.restore();
            return;
        }
    }
    const QRectF target(frame.topLeft() - QPointF(margin, margin), QSizeF(pixmap->size()) / scale);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawScaledPixmap(painter, target, *pixmap, QRectF(pixmap->rect()));
    painter.restore();
}

void DecorationCache::clear()
{
    decorations().clear();
}

int DecorationCache::count()
{
    return decorations().count();
}

} // namespace orvik
