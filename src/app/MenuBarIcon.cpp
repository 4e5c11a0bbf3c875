#include "app/MenuBarIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orvik {
namespace {

constexpr qreal side = 18;

} // namespace

QColor menuBarInk(bool darkPanel)
{
    return darkPanel ? QColor(255, 255, 255, 235) : QColor(0, 0, 0, 220);
}

QImage menuBarImage(const QColor& ink, qreal devicePixelRatio)
{
    const int pixels = qRound(side * devicePixelRatio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing is given with y growing upward from the bottom edge.
    painter.translate(0, side);
    painter.scale(1, -1);

    painter.setPen(QPen(ink, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(0, 0, side, side).adjusted(1, 1, -1, -1));

    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawRoundedRect(QRectF(4.5, 4.5, 9, 2.6), 1.3, 1.3);
    for (const qreal x : {5.0, 8.0, 11.0})
        painter.drawEllipse(QRectF(x, 8.2, 2.2, 2.2));
    return image;
}

QIcon menuBarIcon(bool darkPanel)
{
    QIcon icon;
    // Trays ask for sizes from 16 to 24 pixels and more on dense screens.
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(QPixmap::fromImage(menuBarImage(menuBarInk(darkPanel), ratio)));
    return icon;
}

} // namespace orvik
