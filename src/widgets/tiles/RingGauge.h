#pragma once

#include "animation/Animation.h"

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace orvik {

class Glide;

// The round meter of the widgets: a faint track, an arc filling clockwise from 12 o'clock, and
// in the middle an optional symbol over a short label.
struct RingGauge {
    // How a gauge's arc moves to a new value.
    static constexpr Animation valueAnimation = Animation::easeInOut(0.4);

    // The drawn share of the ring: the value held to 0 … 1, and never less than a dot.
    static double drawnFraction(double value);

    // The smallest change of the drawn share that moves the arc's end visibly (a quarter of a
    // device pixel) on a ring of `side` (the gauge's size, or the ring's own side for
    // `paintRing`) drawn at `pixelScale` device pixels per point.
    static double visibleStep(double side, double pixelScale);
    // The side of the ring a gauge of `size` draws: padded by 15 % of its size on every edge.
    static double ringSide(double size) { return size * 0.7; }
    // Tells `arc` a ring of `side` was drawn at `pixelScale`: its visible step becomes the
    // finest of the rings it was drawn on.
    static void noteRing(Glide& arc, double side, double pixelScale);

    // A gauge of side `size` centred in `rect` (padded by 15 % of its side).
    static void paint(QPainter& painter, const QRectF& rect, double value, const QString& label,
                      const QString& symbol, const QColor& color, double size);

    // The track and the arc alone, in the largest circle centred in `rect`, with lines of
    // `lineWidth` centred on the circle.
    static void paintRing(QPainter& painter, const QRectF& rect, double value, const QColor& color,
                          double lineWidth);
};

} // namespace orvik
