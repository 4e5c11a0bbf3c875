#include "painting/ScaledPixmap.h"

#include <QPaintDevice>
#include <QPainter>
#include <QScopeGuard>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace orvik {

void drawScaledPixmap(QPainter& painter, const QRectF& target, const QPixmap& pixmap, const QRectF& source)
{
    if (pixmap.isNull() || target.isEmpty() || source.isEmpty()) {
        return;
    }
    // With antialiasing on, Qt draws a scaled pixmap as an antialiased polygon filled with a
    // texture, several times slower and again spread over threads; bilinear filtering already
    // softens the edges.
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const auto restore = qScopeGuard([&] { painter.setRenderHint(QPainter::Antialiasing, antialiased); });
    const QTransform& world = painter.worldTransform();
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    constexpr int band = 64;
    // Only plain scales and moves keep rows horizontal; anything else is drawn in one go.
    if (world.type() > QTransform::TxScale || world.m22() <= 0.0) {
        painter.drawPixmap(target, pixmap, source);
        return;
    }
    const double rowsPerUnit = world.m22() * dpr;
    const double top = (world.m22() * target.top() + world.dy()) * dpr;
    const double bottom = (world.m22() * target.bottom() + world.dy()) * dpr;
    if (bottom - top <= band) {
        painter.drawPixmap(target, pixmap, source);
        return;
    }
    const double sourcePerRow = source.height() / (bottom - top);
    // Bands only over the rows the device has: a target far taller than it costs no more.
    const double deviceRows = painter.device() ? painter.device()->height() * std::max(dpr, 1.0) : bottom;
    double from = std::max(top, std::floor(-band / 2.0));
    const double end = std::min(bottom, deviceRows + band);
    while (from < end) {
        const double to = std::min(end, (std::floor(from / band) + 1.0) * band);
        const QRectF part(target.left(), target.top() + (from - top) / rowsPerUnit, target.width(),
                          (to - from) / rowsPerUnit);
        const QRectF sourcePart(source.left(), source.top() + (from - top) * sourcePerRow, source.width(),
                                (to - from) * sourcePerRow);
        painter.drawPixmap(part, pixmap, sourcePart);
        from = to;
    }
}

} // namespace orvik
