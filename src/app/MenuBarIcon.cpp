#include "app/MenuBarIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>

namespace orvik {
namespace {

constexpr qreal side = 18;
// How far the edge reaches beyond the shapes; with one, the shapes shrink so that it ends half
// a unit within the image, never cut off by it.
constexpr qreal edgeWidth = 1;
// How far the ring's outside lies from the middle.
constexpr qreal ringReach = side / 2 - 0.25;
constexpr qreal scaleWithEdge = (side / 2 - 0.5 - edgeWidth) / ringReach;

// The shapes, with y growing upward from the bottom edge.
QPainterPath glyph()
{
    QPainterPath ring;
    ring.addEllipse(QRectF(0, 0, side, side).adjusted(1, 1, -1, -1));
    QPainterPathStroker stroker;
    stroker.setWidth(1.5);
    QPainterPath shapes = stroker.createStroke(ring);
    shapes.addRoundedRect(QRectF(4.5, 4.5, 9, 2.6), 1.3, 1.3);
    for (const qreal x : {5.0, 8.0, 11.0})
        shapes.addEllipse(QRectF(x, 8.2, 2.2, 2.2));
    shapes.setFillRule(Qt::WindingFill);
    return shapes;
}

} // namespace

MenuBarInk menuBarInk(const std::optional<QColor>& trayColor, std::optional<bool> darkScheme)
{
    if (trayColor && trayColor->isValid())
        return {trayColor->toRgb()};
    if (darkScheme)
        return {*darkScheme ? QColor(255, 255, 255, 235) : QColor(0, 0, 0, 220)};
    return {QColor(255, 255, 255), QColor(0, 0, 0, 200)};
}

QImage menuBarImage(const MenuBarInk& ink, qreal devicePixelRatio)
{
    const int pixels = qRound(side * devicePixelRatio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shapes are given with y growing upward from the bottom edge.
    painter.translate(0, side);
    painter.scale(1, -1);
    const bool edged = ink.outline.alpha() > 0;
    if (edged) {
        painter.translate(side / 2, side / 2);
        painter.scale(scaleWithEdge, scaleWithEdge);
        painter.translate(-side / 2, -side / 2);
    }
    const QPainterPath shapes = glyph();
    if (edged) {
        painter.strokePath(shapes, QPen(ink.outline, 2 * edgeWidth / scaleWithEdge, Qt::SolidLine,
                                        Qt::RoundCap, Qt::RoundJoin));
    }
    painter.fillPath(shapes, ink.fill);
    return image;
}

QIcon menuBarIcon(const MenuBarInk& ink)
{
    QIcon icon;
    // Trays ask for sizes from 16 to 24 pixels and more on dense screens.
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(QPixmap::fromImage(menuBarImage(ink, ratio)));
    return icon;
}

} // namespace orvik
