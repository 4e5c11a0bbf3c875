#include "dock/view/SymbolWidgetTile.h"

#include "painting/DockColors.h"
#include "platform/linux/themes/Symbols.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace orvik {

double SymbolWidgetTile::cornerRadius(double size, const DockSettings& settings)
{
    if (settings.customIconShape)
        return size * 0.86 * std::clamp(settings.iconCornerFraction, 0.0, 0.5);
    return size * 0.23;
}

void SymbolWidgetTile::paint(QPainter& painter, const QRectF& frame, const WidgetTileParams& params,
                                  const DockSettings& settings)
{
    if (frame.isEmpty() || !(params.size > 0))
        return;
    // The common icon shape leaves the same margin around widgets as around app icons.
    const double inset = settings.customIconShape ? params.size * 0.14 / 2 : 0;
    const QRectF tile = frame.adjusted(inset, inset, -inset, -inset);
    const double radius =
        std::min(cornerRadius(params.size, settings), std::min(tile.width(), tile.height()) / 2);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(settings.widgetTileColor));
    painter.drawRoundedRect(tile, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.08), 1));
    painter.drawRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    const double side = std::min(tile.width(), tile.height()) * 0.46;
    const double transformScale = std::sqrt(std::abs(painter.worldTransform().determinant()));
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap glyph =
        platform::Symbols::pixmap(symbol(params.kind), std::max(1, static_cast<int>(std::ceil(side))),
                                  QColor::fromRgbF(1, 1, 1, 0.85), std::max(1.0, transformScale * dpr));
    const QRectF target(tile.center().x() - side / 2, tile.center().y() - side / 2, side, side);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, glyph, QRectF(glyph.rect()));
    painter.restore();
}

} // namespace orvik
