#include "widgets/tiles/FindMyTile.h"

#include "widgets/tiles/TileDrawing.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace orvik {

void FindMyTile::paint(QPainter& painter, const TileLayout& layout)
{
    const double s = layout.size;
    const QPointF c = layout.box.center();
    const auto square = [&](double side) { return QRectF(c.x() - side / 2, c.y() - side / 2, side, side); };
    const QRectF padded = layout.box.adjusted(s * 0.14, s * 0.14, -s * 0.14, -s * 0.14);
    const QRectF disc = square(std::min(padded.width(), padded.height()));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QLinearGradient fill(disc.topLeft(), disc.bottomLeft());
    fill.setColorAt(0, QColor::fromRgbF(0.3f, 0.85f, 0.4f));
    fill.setColorAt(1, QColor::fromRgbF(0.1f, 0.6f, 0.3f));
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    painter.setBrush(Qt::white);
    painter.drawEllipse(square(s * 0.2));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(TileDrawing::white(0.6), s * 0.025, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(square(s * 0.38));
    painter.restore();
}

} // namespace orvik
