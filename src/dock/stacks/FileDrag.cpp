/*
 * Builds the drag of files out of the dock. The MIME data carries their URLs, plus the shelf mark
 * for shelf drags, and the image is a diagonal pile of their icons. exec() runs the drag with
 * both, and isShelfDrag() is how drop targets recognise the mark.
 */
#include "dock/stacks/FileDrag.h"

#include "dock/icons/IconCache.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace orvik {

QPoint FileDrag::iconOffset(int index)
{
    // Indices outside 0..4 clamp to the nearest end. Index 7 sits at (24, 24), like the fifth
    // icon, and a negative index sits at (0, 0).
    const int step = 6 * std::clamp(index, 0, maxIcons - 1);
    return {step, step};
}

QPixmap FileDrag::image(const QList<QUrl>& urls, IconCache& icons, qreal devicePixelRatio)
{
    const int shown = static_cast<int>(std::min<qsizetype>(urls.size(), maxIcons));
    // The image grows by its last icon's offset: five or more files give 56 + 24 = 80 pt square,
    // one file gives 56 pt.
    const QPoint spread = iconOffset(std::max(shown - 1, 0));
    const QSize size(iconSide + spread.x(), iconSide + spread.y());
    // Ratios below 1 are raised to 1, so the pixmap never has fewer pixels than points.
    const qreal ratio = std::max<qreal>(devicePixelRatio, 1.0);
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int pixels = IconCache::bucketSide(static_cast<int>(std::ceil(iconSide * ratio)));
    // The first file lies on top, so the pile is drawn from its far end.
    for (int index = shown - 1; index >= 0; --index) {
        const QPixmap icon = icons.pixmap(urls[index].toLocalFile(), pixels);
        painter.drawPixmap(QRectF(iconOffset(index), QSizeF(iconSide, iconSide)), icon, QRectF(icon.rect()));
    }
    return pixmap;
}

QMimeData* FileDrag::mimeData(const QList<QUrl>& urls, Origin origin)
{
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    if (origin == Origin::shelf)
        mime->setData(shelfDragType, QByteArrayLiteral("1"));
    return mime;
}

bool FileDrag::isShelfDrag(const QMimeData* mime)
{
    return mime && mime->hasFormat(shelfDragType);
}

Qt::DropAction FileDrag::exec(QWidget* source, const QList<QUrl>& urls, Origin origin, IconCache& icons)
{
    // With no source or no files, no drag is started.
    if (!source || urls.isEmpty())
        return Qt::IgnoreAction;
    auto* drag = new QDrag(source);
    drag->setMimeData(mimeData(urls, origin));
    drag->setPixmap(image(urls, icons, source->devicePixelRatioF()));
    drag->setHotSpot(hotSpot());
    // The drag object belongs to the source widget, which the end of the drag may have taken
    // away; Qt deletes it either way.
    return drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
}

} // namespace orvik
