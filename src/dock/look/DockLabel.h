#pragma once

#include "model/DockPosition.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <limits>

class QPaintDevice;
class QPainter;

namespace orvik {

// The hover name of a tile: 12 px medium white text, padded 10 by 4, on a black capsule at
// 70 % opacity with a 1 px white border at 12 %. At its ideal size, unless that is wider than
// its place allows: the text is then elided to fit.
struct DockLabel {
    static constexpr double fontSize = 12;
    static constexpr double horizontalPadding = 10;
    static constexpr double verticalPadding = 4;
    // Distance of the label from the tile: above a bottom dock's tile, beside a side dock's.
    static constexpr double bottomGap = 34;
    static constexpr double sideGap = 12;

    static constexpr double unbounded = std::numeric_limits<double>::infinity();

    // The label's size, at most `maxWidth` wide (and never narrower than its padding).
    static QSizeF size(const QString& title, const QPaintDevice* device = nullptr,
                       double maxWidth = unbounded);
    // The text the label shows in a capsule `width` wide: `title`, or as much of it as fits with
    // an ellipsis.
    static QString shownText(const QString& title, double width, const QPaintDevice* device = nullptr);

    // Where the label of the tile at `tile` stands: centred 34 px above the tile's top edge
    // on a bottom dock (its top edge 34 px above the tile's), beside the tile's far side with
    // a 12 px gap on a left or right dock, vertically centred. At most `maxWidth` wide.
    static QRectF frameFor(const QRectF& tile, const QString& title, DockPosition position,
                           const QPaintDevice* device = nullptr, double maxWidth = unbounded);

    // Paints the label into `frame` (normally of `size(title)`), its text elided to the frame's
    // width; `opacity` fades it.
    static void paint(QPainter& painter, const QRectF& frame, const QString& title, double opacity = 1.0);
};

} // namespace orvik
