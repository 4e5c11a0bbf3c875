#include "dock/icons/FolderIcon.h"

#include "dock/icons/IconCache.h"
#include "painting/BlurredShadow.h"
#include "painting/ScaledPixmap.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace orvik {

namespace {

int devicePixels(const QPainter& painter, double side)
{
    const double transformScale = std::sqrt(std::abs(painter.worldTransform().determinant()));
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    return std::max(1, static_cast<int>(std::ceil(side * transformScale * dpr)));
}

// A black shadow at 25 % of an icon's shape, blurred by 2 pt, as large as the icon plus room for
// the blur.
QImage shadowOf(const QPixmap& icon, int margin)
{
    QImage alpha(icon.width() + 2 * margin, icon.height() + 2 * margin, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.drawPixmap(margin, margin, icon);
    }
    BlurredShadow::blurAlpha(alpha, margin / 3.0);
    QImage shadow(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    QPainter painter(&shadow);
    painter.drawImage(0, 0, alpha);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shadow.rect(), QColor::fromRgbF(0, 0, 0, 0.25));
    return shadow;
}

} // namespace

QRectF FolderIcon::fanRect(int index, double size)
{
    const double side = size * 0.82;
    const double x = (size - side) / 2 + size * index * 0.04;
    const double y = (size - side) / 2 - size * index * 0.05;
    return QRectF(x, y, side, side);
}

QList<QUrl> FolderIcon::fanEntries(const QList<QUrl>& listing, const DockSettings& settings)
{
    if (!settings.folderStackPreview)
        return {};
    return listing.mid(0, 3);
}

void FolderIcon::paint(QPainter& painter, const QRectF& frame, const QString& path,
                       const QList<QUrl>& listing, double size, const DockSettings& settings,
                       IconCache& cache)
{
    if (!(size > 0))
        return;
    const QPointF origin(frame.center().x() - size / 2, frame.center().y() - size / 2);
    const QList<QUrl> entries = fanEntries(listing, settings);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (entries.isEmpty()) {
        const QPixmap icon = cache.pixmap(path, devicePixels(painter, size));
        drawScaledPixmap(painter, QRectF(origin, QSizeF(size, size)), icon, QRectF(icon.rect()));
        painter.restore();
        return;
    }
    for (qsizetype index = entries.size() - 1; index >= 0; --index) {
        const QString file = entries[index].toLocalFile();
        const QRectF rect = fanRect(static_cast<int>(index), size).translated(origin);
        const int pixels = IconCache::bucketSide(devicePixels(painter, rect.width()));
        const QPixmap icon = cache.pixmap(file, pixels);
        const double pixelsPerPoint = pixels / rect.width();
        const int margin = std::max(1, static_cast<int>(std::ceil(3 * pixelsPerPoint)));
        const QPixmap shadow =
            cache.cachedPixels(QStringLiteral("folder-fan-shadow:%1:%2").arg(pixels).arg(file),
                               [&] { return shadowOf(icon, margin); });

        const QRectF local(-rect.width() / 2, -rect.height() / 2, rect.width(), rect.height());
        const double marginPoints = margin / pixelsPerPoint;
        // The shadow falls 1 pt straight down, whatever the entry's turn.
        for (const bool isShadow : {true, false}) {
            painter.save();
            painter.translate(rect.center() + QPointF(0, isShadow ? 1 : 0));
            painter.rotate(fanRotation(static_cast<int>(index)));
            if (isShadow)
                painter.drawPixmap(local.adjusted(-marginPoints, -marginPoints, marginPoints, marginPoints),
                                   shadow, QRectF(shadow.rect()));
            else
                painter.drawPixmap(local, icon, QRectF(icon.rect()));
            painter.restore();
        }
    }
    painter.restore();
}

} // namespace orvik
