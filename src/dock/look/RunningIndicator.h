#pragma once

#include "model/DockPosition.h"
#include "model/IndicatorStyle.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace orvik {

// The mark under a running app's icon: a 4 px dot, a 14 × 3 line, an 18 × 3 glowing line, or
// nothing. Lines turn across the dock's direction on a side dock.
struct RunningIndicator {
    // The shape's size; empty for `none`.
    static QSizeF size(IndicatorStyle style, bool vertical);

    // Where the mark of the icon at `icon` goes: on the icon's screen-side edge (bottom, left
    // or right), pushed `padding` × 0.5 + 2 further towards the screen edge.
    static QRectF frameFor(const QRectF& icon, IndicatorStyle style, DockPosition position, double padding);

    // Paints the mark into `frame` (normally of `size(style, vertical)`).
    static void paint(QPainter& painter, const QRectF& frame, IndicatorStyle style, const QColor& color);
};

} // namespace orvik
