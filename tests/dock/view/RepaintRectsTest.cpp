/*
 * Tests RepaintRects, which collects rectangles and merges them into a few that still cover
 * everything added. Each case checks that the merged result is small, covers every rectangle
 * added, and covers no more area than their bounding box. A sample frame from a sweep across a
 * bottom dock must repaint well under its bounding box. Fractional rectangles must be widened to
 * every pixel they touch.
 */
#include "dock/view/RepaintRects.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvik;

namespace {

// QRegion's rectangles do not overlap, so their summed areas give the region's area; qint64 keeps
// width times height from overflowing.
qint64 areaOf(const QRegion& region)
{
    qint64 area = 0;
    for (const QRect& rect : region)
        area += qint64(rect.width()) * rect.height();
    return area;
}

// The rectangles of a sweep's frame on a bottom dock: tiles at rest that only moved sideways,
// the magnified ones under the pointer standing taller, and the plate's ends.
std::vector<QRect> sweepFrame()
{
    std::vector<QRect> rects;
    for (int i = 0; i < 4; ++i)
        rects.emplace_back(20 + 58 * i, 120, 60, 60); // at rest
    rects.emplace_back(252, 80, 80, 100);             // growing
    rects.emplace_back(330, 40, 120, 140);            // under the pointer
    rects.emplace_back(448, 80, 80, 100);
    for (int i = 0; i < 3; ++i)
        rects.emplace_back(526 + 58 * i, 120, 60, 60);
    rects.emplace_back(0, 110, 30, 80);   // the plate's start
    rects.emplace_back(690, 110, 30, 80); // and its end
    return rects;
}

} // namespace

TEST(RepaintRects, CoversEverythingAddedWithFewRectanglesAndFewSparePixels)
{
    struct Case {
        const char* name;
        std::vector<QRect> rects;
        int maxRects;
        size_t mostMerged;
    };
    // mostMerged caps the number of merged rectangles; the "at least one" case shows a maxRects of
    // 0 still yields one rectangle.
    const Case cases[] = {
        {"nothing", {}, 4, 0},
        {"one", {QRect(3, 4, 5, 6)}, 4, 1},
        {"a row of equal tiles is one rectangle",
         {QRect(0, 0, 10, 10), QRect(10, 0, 10, 10), QRect(20, 0, 10, 10)},
         4,
         1},
        {"one inside another", {QRect(0, 0, 100, 100), QRect(10, 10, 5, 5)}, 4, 1},
        {"far apart stay apart", {QRect(0, 0, 50, 50), QRect(500, 0, 50, 50)}, 4, 2},
        {"a sweep's frame", sweepFrame(), 4, 4},
        {"a sweep's frame in two", sweepFrame(), 2, 2},
        {"at least one", sweepFrame(), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RepaintRects rects;
        QRegion wanted;
        QRect bounding;
        for (const QRect& rect : c.rects) {
            rects.add(rect);
            wanted += rect;
            bounding |= rect;
        }
        // Empty rectangles, whole and fractional, must add nothing: isEmpty still has to match the
        // case's own list.
        rects.add(QRect());
        rects.add(QRectF());
        EXPECT_EQ(rects.isEmpty(), c.rects.empty());
        const std::vector<QRect> merged = rects.merged(c.maxRects);
        EXPECT_LE(merged.size(), c.mostMerged);
        const QRegion region = rects.region(c.maxRects);
        EXPECT_TRUE((wanted - region).isEmpty()) << "everything asked for is repainted";
        EXPECT_LE(areaOf(region), qint64(bounding.width()) * bounding.height());
    }
}

TEST(RepaintRects, ASweepsFrameRepaintsFarLessThanItsBoundingBox)
{
    RepaintRects rects;
    QRect bounding;
    for (const QRect& rect : sweepFrame()) {
        rects.add(rect);
        bounding |= rect;
    }
    // For sweepFrame the box spans x 0 to 720 and y 40 to 190, so 720 × 150 = 108000, and the
    // limit below is 75600.
    const qint64 box = qint64(bounding.width()) * bounding.height();
    EXPECT_LT(areaOf(rects.region()), box * 7 / 10);
}

TEST(RepaintRects, FractionalAreasTakeEveryPixelTheyTouch)
{
    RepaintRects rects;
    rects.add(QRectF(0.5, 0.25, 10, 10));
    // The rectangle spans 0.5 to 10.5 across and 0.25 to 10.25 down, so it touches pixels 0
    // through 10 each way, 11 by 11.
    EXPECT_EQ(rects.region(), QRegion(QRect(0, 0, 11, 11)));
}
