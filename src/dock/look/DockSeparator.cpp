#include "dock/look/DockSeparator.h"

#include "painting/DockColors.h"

#include <QPainter>

namespace orvik {

QSizeF DockSeparator::frameSize(const DockSettings& settings, bool vertical, double scale)
{
    const double along = length * scale;
    return vertical ? QSizeF(settings.iconSize, along) : QSizeF(along, settings.iconSize);
}

QRectF DockSeparator::lineRect(const QRectF& frame, const DockSettings& settings, bool vertical)
{
    const double across = 0.7 * settings.iconSize;
    const QSizeF line = vertical ? QSizeF(across, 1.0) : QSizeF(1.0, across);
    return {frame.center().x() - line.width() / 2, frame.center().y() - line.height() / 2, line.width(),
            line.height()};
}

void DockSeparator::paint(QPainter& painter, const QRectF& frame, const DockSettings& settings, bool vertical)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(lineRect(frame, settings, vertical),
                     withOpacity(toQColor(settings.indicatorColor), 0.35));
    painter.restore();
}

} // namespace orvik
