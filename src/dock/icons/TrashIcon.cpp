#include "dock/icons/TrashIcon.h"

#include "dock/icons/IconCache.h"
#include "painting/ScaledPixmap.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace orvik {

void TrashIcon::paint(QPainter& painter, const QRectF& frame, bool full, double size, IconCache& cache)
{
    if (!(size > 0.0)) {
        return;
    }
    const double transformScale = std::sqrt(std::abs(painter.worldTransform().determinant()));
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QRectF target(frame.center().x() - size / 2.0, frame.center().y() - size / 2.0, size, size);
    const QPixmap pixmap = cache.trashPixmap(full, static_cast<int>(std::ceil(size * transformScale * dpr)));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawScaledPixmap(painter, target, pixmap, QRectF(pixmap.rect()));
    painter.restore();
}

} // namespace orvik
