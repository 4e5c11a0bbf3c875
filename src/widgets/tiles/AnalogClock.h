#pragma once

#include <QRectF>
#include <QTime>

class QPainter;

namespace orvik {

// A clock face of ticks and three hands, without a dial of its own: it stands on the tile's
// fill. Drawn for one moment; whoever shows it redraws it each second.
struct AnalogClock {
    // Where the hands point, in turns clockwise from 12 o'clock (0 … 1).
    struct Hands {
        double hour = 0;
        double minute = 0;
        double second = 0;
    };
    // The second hand moves in whole seconds; the minute and hour hands glide with it.
    static Hands hands(const QTime& time);

    // The face in the largest circle centred in `rect`: its ticks, then the hands over them.
    static void paint(QPainter& painter, const QRectF& rect, const QTime& time);
    // The two halves of `paint`, for a host that keeps the ticks and redraws only the hands.
    static void paintFace(QPainter& painter, const QRectF& rect);
    static void paintHands(QPainter& painter, const QRectF& rect, const QTime& time);
};

} // namespace orvik
