#include "widgets/tiles/AnalogClock.h"

#include "widgets/tiles/StandardColor.h"
#include "widgets/tiles/TileDrawing.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace orvik {

namespace {

QPointF onFace(const QPointF& centre, double turns, double distance)
{
    const double a = turns * 2 * M_PI;
    return {centre.x() + distance * std::sin(a), centre.y() - distance * std::cos(a)};
}

QPen stroke(const QColor& color, double width)
{
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

// Runs `draw` with the centre and radius of the largest circle centred in `rect`, antialiased,
// and gives the painter back as it was; an empty rect draws nothing.
template <typename Draw> void drawOnFace(QPainter& painter, const QRectF& rect, const Draw& draw)
{
    const double r = std::min(rect.width(), rect.height()) / 2;
    if (!(r > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    draw(rect.center(), r);
    painter.restore();
}

} // namespace

AnalogClock::Hands AnalogClock::hands(const QTime& time)
{
    const double s = time.isValid() ? time.second() : 0;
    const double m = (time.isValid() ? time.minute() : 0) + s / 60;
    const double h = (time.isValid() ? time.hour() % 12 : 0) + m / 60;
    return {h / 12, m / 60, s / 60};
}

void AnalogClock::paint(QPainter& painter, const QRectF& rect, const QTime& time)
{
    paintFace(painter, rect);
    paintHands(painter, rect, time);
}

void AnalogClock::paintFace(QPainter& painter, const QRectF& rect)
{
    drawOnFace(painter, rect, [&](const QPointF& c, double r) {
        for (int i = 0; i < 12; ++i) {
            const double turns = i / 12.0;
            const bool major = i % 3 == 0;
            painter.setPen(stroke(TileDrawing::white(major ? 0.9 : 0.45), (major ? 0.06 : 0.035) * r));
            painter.drawLine(onFace(c, turns, (major ? 0.72 : 0.8) * r), onFace(c, turns, 0.9 * r));
        }
    });
}

void AnalogClock::paintHands(QPainter& painter, const QRectF& rect, const QTime& time)
{
    drawOnFace(painter, rect, [&](const QPointF& c, double r) {
        const Hands at = hands(time);
        const auto hand = [&](double turns, double length, double width, const QColor& color) {
            painter.setPen(stroke(color, width * r));
            painter.drawLine(onFace(c, turns + 0.5, 0.12 * r), onFace(c, turns, length * r));
        };
        const QColor orange = standardColor(StandardColor::orange);
        hand(at.hour, 0.5, 0.09, Qt::white);
        hand(at.minute, 0.75, 0.065, Qt::white);
        hand(at.second, 0.82, 0.03, orange);
        painter.setPen(Qt::NoPen);
        painter.setBrush(orange);
        painter.drawEllipse(c, 0.07 * r, 0.07 * r);
    });
}

} // namespace orvik
