#include "dock/look/DecorationCache.h"

#include "dock/look/PictureBounds.h"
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
    const QSizeF logical = (frame.size() + QSizeF(2 * margin, 2 * margin)) * scale;
    // A picture larger than its screen, or than the whole cache, is never made: what would not
    // show or stay is drawn straight onto the painter.
    const auto drawStraight = [&] {
        painter.save();
        painter.translate(frame.topLeft());
        paint(painter);
        painter.restore();
    };
    const std::optional<QSize> whole = PictureBounds::pixelsFor(logical, painter.device());
    if (!whole) {
        drawStraight();
        return;
    }
    const QSize device = *whole;
    const qint64 bytes = qint64(device.width()) * device.height() * 4;
    if (bytes > decorations().maxCost()) {
        drawStraight();
        return;
    }
    const QString fullKey = QStringLiteral("%1|%2x%3|%4")
                                .arg(key, QString::number(device.width()), QString::number(device.height()),
                                     QString::number(scale));
    QPixmap* pixmap = decorations().object(fullKey);
    if (!pixmap) {
        QImage image(device, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) {
            drawStraight();
            return;
        }
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.scale(scale, scale);
            p.translate(margin, margin);
            paint(p);
        }
        pixmap = new QPixmap(QPixmap::fromImage(image));
        decorations().insert(fullKey, pixmap, qsizetype(bytes));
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
