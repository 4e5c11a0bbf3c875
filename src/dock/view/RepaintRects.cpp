/*
 * Collects dirty rectangles and merges them greedily: each pass joins the pair whose bounding
 * rectangle adds the fewest uncovered pixels, until the count is within the limit and no pair is
 * cheap enough to join. region() turns the result into a QRegion.
 */
#include "dock/view/RepaintRects.h"

#include <limits>

namespace orvik {

namespace {

qint64 area(const QRect& rect)
{
    // Widened to 64 bits so the product of large sides does not overflow int.
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

// The pixels the bounding rectangle of `a` and `b` paints that neither of them holds.
qint64 waste(const QRect& a, const QRect& b)
{
    // The overlap is added back because it was subtracted twice; two 10×10 squares side by side
    // give 200 − 100 − 100 + 0 = 0.
    return area(a | b) - area(a) - area(b) + area(a & b);
}

} // namespace

void RepaintRects::add(const QRectF& area)
{
    if (!area.isEmpty())
        add(area.toAlignedRect());
}

void RepaintRects::add(const QRect& area)
{
    if (!area.isEmpty())
        m_rects.push_back(area);
}

std::vector<QRect> RepaintRects::merged(int maxRects) const
{
    std::vector<QRect> rects = m_rects;
    // A limit below 1 is read as 1.
    const size_t most = static_cast<size_t>(std::max(maxRects, 1));
    while (rects.size() > 1) {
        size_t first = 0;
        size_t second = 1;
        qint64 cheapest = std::numeric_limits<qint64>::max();
        for (size_t i = 0; i < rects.size(); ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const qint64 cost = waste(rects[i], rects[j]);
                if (cost < cheapest) {
                    cheapest = cost;
                    first = i;
                    second = j;
                }
            }
        }
        // Joining stops only once the count is within the limit and every pair wastes more than
        // freeWaste.
        if (cheapest > freeWaste && rects.size() <= most)
            break;
        rects[first] |= rects[second];
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(second));
    }
    return rects;
}

QRegion RepaintRects::region(int maxRects) const
{
    QRegion region;
    for (const QRect& rect : merged(maxRects))
        region += rect;
    return region;
}

} // namespace orvik
