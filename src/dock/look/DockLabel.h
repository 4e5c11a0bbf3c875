#pragma once

#include "model/DockPosition.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

class QPaintDevice;
class QPainter;

namespace orvik {

// The hover name of a tile: 12 px medium white text, padded 10 by 4, on a black capsule at
// 70 % opacity with a 1 px white border at 12 %. Always at its ideal size.
struct DockLabel {
    static constexpr double fontSize = 12;
    static constexpr double horizontalPadding = 10;
    static constexpr double verticalPadding = 4;
    // Distance of the label from the tile: above a bottom dock's tile, beside a side dock's.
    static constexpr double bottomGap = 34;
    static constexpr double sideGap = 12;

    static QSizeF size(const QString& title, const QPaintDevice* device = nullptr);

    // Where the label of the tile at `tile` stands: centred 34 px above the tile's top edge
    // on a bottom dock (its top edge 34 px above the tile's), beside the tile's far side with
    // a 12 px gap on a left or right dock, vertically centred.
    static QRectF frameFor(const QRectF& tile, const QString& title, DockPosition position,
                           const QPaintDevice* device = nullptr);

    // Paints the label into `frame` (normally of `size(title)`); `opacity` fades it.
    static void paint(QPainter& painter, const QRectF& frame, const QString& title, double opacity = 1.0);
};

} // namespace orvik
