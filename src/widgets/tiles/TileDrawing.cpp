#include "widgets/tiles/TileDrawing.h"

#include "painting/DockFont.h"
#include "platform/linux/themes/Symbols.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace orvik::TileDrawing {

QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
}

double pixelScale(const QPainter& painter)
{
    const double transformScale = std::sqrt(std::abs(painter.worldTransform().determinant()));
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    return std::max(transformScale * dpr, 0.01);
}

QFont font(const QPainter& painter, double pixelSize, QFont::Weight weight)
{
    return dockFont(std::max(pixelSize, 0.5), weight, painter.device());
}

QSizeF textSize(const QPainter& painter, const QString& text, double pixelSize, QFont::Weight weight)
{
    const QFontMetricsF metrics(font(painter, pixelSize, weight), painter.device());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void text(QPainter& painter, const QRectF& rect, const QString& text, double pixelSize, QFont::Weight weight,
          const QColor& color, Qt::Alignment alignment)
{
    if (text.isEmpty() || !(pixelSize > 0))
        return;
    const QFont f = font(painter, pixelSize, weight);
    const QFontMetricsF metrics(f, painter.device());
    // One line: outside text (event titles, device names) may hold line breaks.
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString shown = metrics.elidedText(line, Qt::ElideRight, std::max(rect.width(), 0.0));
    painter.save();
    painter.setFont(f);
    painter.setPen(color);
    // Text may stand taller than its rectangle (a tight stack); it is never clipped by it.
    const double height = std::max(rect.height(), metrics.height());
    const QRectF area(rect.left(), rect.center().y() - height / 2, rect.width(), height);
    painter.drawText(area, static_cast<int>(alignment | Qt::TextSingleLine), shown);
    painter.restore();
}

double fittedText(QPainter& painter, const QRectF& rect, const QString& text, double pixelSize,
                  QFont::Weight weight, const QColor& color, double minimumScale, Qt::Alignment alignment)
{
    double size = pixelSize;
    const double width = textSize(painter, text, pixelSize, weight).width();
    if (width > rect.width() && width > 0)
        size = std::max(pixelSize * minimumScale, pixelSize * rect.width() / width);
    TileDrawing::text(painter, rect, text, size, weight, color, alignment);
    return size;
}

void symbol(QPainter& painter, const QPointF& centre, const QString& name, double side, const QColor& color)
{
    if (!(side > 0) || name.isEmpty())
        return;
    const double scale = pixelScale(painter);
    // Whole pixels at the device's resolution, so the cached image is drawn without resampling.
    const int pixels = std::max(1, static_cast<int>(std::ceil(side)));
    const QPixmap image = platform::Symbols::pixmap(name, pixels, color, scale);
    const QRectF target(centre.x() - side / 2, centre.y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, image, QRectF(image.rect()));
    painter.restore();
}

} // namespace orvik::TileDrawing
