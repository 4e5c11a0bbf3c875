#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace orvik {

// The round meter of the widgets: a faint track, an arc filling clockwise from 12 o'clock, and
// in the middle an optional symbol over a short label.
struct RingGauge {
    // The drawn share of the ring: the value held to 0 … 1, and never less than a dot.
    static double drawnFraction(double value);

    // A gauge of side `size` centred in `rect` (padded by 15 % of its side).
    static void paint(QPainter& painter, const QRectF& rect, double value, const QString& label,
                      const QString& symbol, const QColor& color, double size);

    // The track and the arc alone, in the largest circle centred in `rect`, with lines of
    // `lineWidth` centred on the circle.
    static void paintRing(QPainter& painter, const QRectF& rect, double value, const QColor& color,
                          double lineWidth);
};

} // namespace orvik
