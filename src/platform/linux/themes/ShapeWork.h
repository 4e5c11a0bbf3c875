#pragma once

#include <QSize>

class QPainterPath;
class QPen;
class QTransform;

namespace orvik::platform {

// What drawing one shape costs Qt's raster painter, told from above before it is drawn. The
// painter turns a shape into an outline held whole in memory before it fills it: every line and
// every piece of a flattened curve is an edge of that outline, a stroke makes each of them twice
// with joins and caps between, and a dash pattern makes every dash a shape of its own. So a few
// megabytes of SVG can ask for hundreds of millions of edges (a dash pattern of 0.01 along a
// path of many segments; round joins on a stroke wider than the picture; curves reaching far
// beyond it), gigabytes and minutes in a single call that no deadline can cut short.
//
// The work counts each edge once for the memory it holds and once for each row of the picture it
// crosses (the time filling it takes), and each shape made (a subpath, a dash) for its own
// setting up: a bound on it bounds both the memory and the time of the call.
struct ShapeWork {
    // The work of filling `path` (when `filled`) and stroking it with `pen` (unless its style is
    // Qt::NoPen), drawn through `transform` onto a picture of `canvas` pixels. Infinite when a
    // coordinate or length is not finite.
    static double of(const QPainterPath& path, const QTransform& transform, const QPen& pen, bool filled,
                     QSize canvas);
};

} // namespace orvik::platform
