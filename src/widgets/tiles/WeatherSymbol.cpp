#include "widgets/tiles/WeatherSymbol.h"

#include "platform/linux/themes/Symbols.h"
#include "widgets/tiles/StandardColor.h"
#include "widgets/tiles/TileDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvik::WeatherSymbol {

namespace {

// The symbols are laid out on a square of side 1, y downwards.

QPainterPath cloudPath(const QRectF& box)
{
    const double w = box.width();
    const double h = box.height();
    QPainterPath base;
    base.addRoundedRect(QRectF(box.left(), box.top() + 0.45 * h, w, 0.55 * h), 0.275 * h, 0.275 * h);
    QPainterPath big;
    big.addEllipse(QPointF(box.left() + 0.58 * w, box.top() + 0.42 * h), 0.4 * h, 0.4 * h);
    QPainterPath small;
    small.addEllipse(QPointF(box.left() + 0.3 * w, box.top() + 0.56 * h), 0.28 * h, 0.28 * h);
    return base.united(big).united(small).simplified();
}

void drawCloud(QPainter& painter, const QRectF& box, const QColor& color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(cloudPath(box));
}

void drawSun(QPainter& painter, const QPointF& centre, double r)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(sun());
    painter.drawEllipse(centre, r * 0.55, r * 0.55);
    painter.setPen(QPen(sun(), r * 0.16, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        const double a = i * std::numbers::pi / 4;
        const QPointF direction(std::cos(a), std::sin(a));
        painter.drawLine(centre + direction * r * 0.76, centre + direction * r * 0.98);
    }
}

void drawMoon(QPainter& painter, const QPointF& centre, double r)
{
    QPainterPath disc;
    disc.addEllipse(centre, r, r);
    QPainterPath bite;
    bite.addEllipse(centre + QPointF(r * 0.5, -r * 0.32), r * 0.82, r * 0.82);
    painter.setPen(Qt::NoPen);
    painter.setBrush(moon());
    painter.drawPath(disc.subtracted(bite));
}

void drawStar(QPainter& painter, const QPointF& centre, double r, const QColor& color)
{
    QPainterPath star;
    star.moveTo(centre + QPointF(0, -r));
    star.quadTo(centre, centre + QPointF(r, 0));
    star.quadTo(centre, centre + QPointF(0, r));
    star.quadTo(centre, centre + QPointF(-r, 0));
    star.quadTo(centre, centre + QPointF(0, -r));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(star);
}

// A drop falls a little to the left, as rain blown by the wind.
void drawDrop(QPainter& painter, const QPointF& top, double length, double width)
{
    painter.setPen(QPen(rain(), width, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(top, top + QPointF(-length * 0.3, length));
}

void drawFlake(QPainter& painter, const QPointF& centre, double r, const QColor& color)
{
    painter.setPen(QPen(color, r * 0.32, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        const double a = std::numbers::pi / 2 + i * std::numbers::pi / 3;
        const QPointF arm(std::cos(a) * r, std::sin(a) * r);
        painter.drawLine(centre - arm, centre + arm);
    }
}

void drawBolt(QPainter& painter, const QPointF& top, double h)
{
    const double w = h * 0.62;
    QPolygonF bolt;
    bolt << top + QPointF(w * 0.15, 0) << top + QPointF(w * 0.75, 0) << top + QPointF(w * 0.5, h * 0.38)
         << top + QPointF(w * 0.95, h * 0.38) << top + QPointF(w * 0.05, h * 1.0)
         << top + QPointF(w * 0.3, h * 0.52) << top + QPointF(-w * 0.05, h * 0.52);
    painter.setPen(Qt::NoPen);
    painter.setBrush(sun());
    painter.drawPolygon(bolt);
}

// A cloud over what falls from it.
const QRectF fallingCloud(0.06, 0.04, 0.88, 0.57);

const QSet<QString>& paletteNames()
{
    static const QSet<QString> names = {
        QStringLiteral("sun.max.fill"),       QStringLiteral("moon.stars.fill"),
        QStringLiteral("moon.stars"),         QStringLiteral("cloud.sun.fill"),
        QStringLiteral("cloud.moon.fill"),    QStringLiteral("cloud.fill"),
        QStringLiteral("cloud.fog.fill"),     QStringLiteral("cloud.drizzle.fill"),
        QStringLiteral("cloud.rain.fill"),    QStringLiteral("cloud.heavyrain.fill"),
        QStringLiteral("cloud.sleet.fill"),   QStringLiteral("cloud.snow.fill"),
        QStringLiteral("cloud.hail.fill"),    QStringLiteral("cloud.bolt.fill"),
        QStringLiteral("cloud.bolt.rain.fill"), QStringLiteral("snowflake"),
    };
    return names;
}

void drawPalette(QPainter& painter, const QString& name)
{
    if (name == QLatin1String("sun.max.fill")) {
        drawSun(painter, QPointF(0.5, 0.5), 0.44);
    } else if (name.startsWith(QLatin1String("moon.stars"))) {
        drawMoon(painter, QPointF(0.44, 0.56), 0.36);
        drawStar(painter, QPointF(0.78, 0.22), 0.11, sun());
        drawStar(painter, QPointF(0.86, 0.48), 0.065, sun());
    } else if (name == QLatin1String("cloud.sun.fill")) {
        drawSun(painter, QPointF(0.64, 0.34), 0.3);
        drawCloud(painter, QRectF(0.04, 0.38, 0.8, 0.52), cloud());
    } else if (name == QLatin1String("cloud.moon.fill")) {
        drawMoon(painter, QPointF(0.64, 0.34), 0.26);
        drawCloud(painter, QRectF(0.04, 0.38, 0.8, 0.52), cloud());
    } else if (name == QLatin1String("cloud.fill")) {
        drawCloud(painter, QRectF(0.05, 0.2, 0.9, 0.58), cloud());
    } else if (name == QLatin1String("cloud.fog.fill")) {
        drawCloud(painter, QRectF(0.08, 0.06, 0.84, 0.54), cloud());
        painter.setPen(QPen(fog(), 0.075, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0.12, 0.74), QPointF(0.88, 0.74));
        painter.drawLine(QPointF(0.24, 0.89), QPointF(0.76, 0.89));
    } else if (name == QLatin1String("snowflake")) {
        drawFlake(painter, QPointF(0.5, 0.5), 0.4, cloud());
    } else {
        // Something falls from a cloud.
        drawCloud(painter, fallingCloud, cloud());
        const double top = 0.7;
        if (name == QLatin1String("cloud.drizzle.fill")) {
            for (const double x : {0.3, 0.52, 0.74})
                drawDrop(painter, QPointF(x, top), 0.09, 0.07);
            for (const double x : {0.41, 0.63})
                drawDrop(painter, QPointF(x, top + 0.16), 0.09, 0.07);
        } else if (name == QLatin1String("cloud.rain.fill")) {
            for (const double x : {0.32, 0.52, 0.72})
                drawDrop(painter, QPointF(x, top), 0.2, 0.08);
        } else if (name == QLatin1String("cloud.heavyrain.fill")) {
            for (const double x : {0.26, 0.42, 0.58, 0.74})
                drawDrop(painter, QPointF(x, top - 0.02), 0.26, 0.08);
        } else if (name == QLatin1String("cloud.sleet.fill")) {
            drawDrop(painter, QPointF(0.32, top), 0.18, 0.08);
            drawFlake(painter, QPointF(0.5, top + 0.12), 0.09, cloud());
            drawDrop(painter, QPointF(0.74, top), 0.18, 0.08);
        } else if (name == QLatin1String("cloud.snow.fill")) {
            for (const double x : {0.28, 0.5, 0.72})
                drawFlake(painter, QPointF(x, top + 0.12), 0.09, cloud());
        } else if (name == QLatin1String("cloud.hail.fill")) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(cloud());
            for (const double x : {0.3, 0.5, 0.7})
                painter.drawEllipse(QPointF(x, top + 0.12), 0.055, 0.055);
        } else if (name == QLatin1String("cloud.bolt.fill")) {
            drawBolt(painter, QPointF(0.38, 0.5), 0.46);
        } else if (name == QLatin1String("cloud.bolt.rain.fill")) {
            drawDrop(painter, QPointF(0.3, top), 0.18, 0.08);
            drawBolt(painter, QPointF(0.42, 0.5), 0.46);
            drawDrop(painter, QPointF(0.78, top), 0.18, 0.08);
        }
    }
}

} // namespace

QColor sun()
{
    return standardColor(StandardColor::yellow);
}

QColor cloud()
{
    return Qt::white;
}

QColor rain()
{
    return standardColor(StandardColor::cyan);
}

QColor moon()
{
    return QColor(255, 244, 204);
}

QColor fog()
{
    return QColor(174, 174, 178);
}

bool hasPalette(const QString& name)
{
    return paletteNames().contains(name);
}

void paint(QPainter& painter, const QPointF& centre, const QString& name, double side)
{
    if (!(side > 0) || name.isEmpty())
        return;
    if (!hasPalette(name)) {
        TileDrawing::symbol(painter, centre, name, side, Qt::white);
        return;
    }
    const QRectF target(centre.x() - side / 2, centre.y() - side / 2, side, side);
    const int pixels = std::max(1, static_cast<int>(std::ceil(side)));
    const QPixmap themed = platform::Symbols::themedColorPixmap(name, pixels, TileDrawing::pixelScale(painter));
    painter.save();
    if (!themed.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(target, themed, QRectF(themed.rect()));
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(target.topLeft());
        painter.scale(side, side);
        drawPalette(painter, name);
    }
    painter.restore();
}

} // namespace orvik::WeatherSymbol
