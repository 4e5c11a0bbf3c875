#pragma once

#include <QPixmap>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

namespace orvik {

// Rendered decorations (hover labels, badges) kept as pixmaps, so a dock repainting at 60 Hz
// lays out and rasterises their text once instead of every frame. Bounded in bytes, and no
// picture is larger than the screen it is drawn for: a decoration that would be is drawn
// straight onto the painter instead.
class DecorationCache {
public:
    // Draws the decoration `key` into `frame`: on a miss, `paint` draws it into an image of
    // `frame`'s size grown by `margin` on every side (in logical units, origin at the frame's
    // top-left corner) at the painter's device scale, and the result is kept.
    static void draw(QPainter& painter, const QRectF& frame, double margin, const QString& key,
                     const std::function<void(QPainter&)>& paint);

    static void clear();
    static int count();
};

} // namespace orvik
