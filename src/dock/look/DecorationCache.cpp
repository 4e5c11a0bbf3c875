#include "dock/look/DecorationCache.h"

#include "painting/ScaledPixmap.h"

#include <QCache>
#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace orvik {
namespace {

QCache<QString, QPixmap>& decorations()
{
    static QCache<QString, QPixmap> pixmaps(4 * 1024 * 1024);
    return pixmaps;
}

// The screen a painter on `device` draws for, in device pixels: the widget's own screen, else the
// largest of them all.
QSize screenPixels(const QPaintDevice* device)
{
    const auto pixels = [](const QScreen* screen) {
        return (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();
    };
    if (device && device->devType() == QInternal::Widget) {
        if (const QScreen* screen = static_cast<QWidget*>(const_cast<QPaintDevice*>(device))->screen())
            return pixels(screen);
    }
    QSize largest;
    for (const QScreen* screen : QGuiApplication::screens())
        largest = largest.expandedTo(pixels(screen));
    return largest;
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
    // A picture larger than its screen, or than the whole cache, is never made: what would not
    // show or stay is drawn straight onto the painter.
    const QSize screen = screenPixels(painter.device());
    const qint64 bytes = qint64(device.width()) * device.height() * 4;
    if (bytes > decorations().maxCost() ||
        (!screen.isEmpty() && (device.width() > screen.width() || device.height() > screen.height()))) {
        painter.save();
        painter.translate(frame.topLeft());
        paint(painter);
        painter.restore();
        return;
    }
    const QString fullKey = QStringLiteral("%1|%2x%3|%4")
                                .arg(key, QString::number(device.width()), QString::number(device.height()),
                                     QString::number(scale));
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
