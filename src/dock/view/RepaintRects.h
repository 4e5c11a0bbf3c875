#pragma once

#include <QRect>
#include <QRectF>
#include <QRegion>

#include <vector>

namespace orvik {

// The rectangles one frame of the dock repaints, merged into a few. Everything repainted is
// cleared, drawn, sent to the X server and, with a compositing manager, composited again, so the
// pixels count; every rectangle costs a pass over the tiles and a request, so their number
// counts too. Rectangles are merged, the cheapest pair first, while a merge adds few pixels that
// neither needed, or while there are more than `maxRects`.
class RepaintRects {
public:
    static constexpr int defaultMaxRects = 4;
    // A merge that paints at most this many pixels nobody asked for is always taken.
    static constexpr qint64 freeWaste = 1024;

    // Adds the pixels `area` touches (whole pixels around it); an empty area adds nothing.
    void add(const QRectF& area);
    void add(const QRect& area);
    bool isEmpty() const { return m_rects.empty(); }

    // The merged rectangles; they may overlap, the region is their union.
    std::vector<QRect> merged(int maxRects = defaultMaxRects) const;
    QRegion region(int maxRects = defaultMaxRects) const;

private:
    std::vector<QRect> m_rects;
};

} // namespace orvik
