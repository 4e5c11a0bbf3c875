/*
 * These tests cover DockPlacement's pure geometry. They check which display the dock chooses, the
 * panel frame on each edge when shown or tucked, the tuck distance, rounding to whole pixels, the
 * hot band at each edge, point containment and the band the dock fills at rest. A DockScreen holds
 * a name, the full frame and the usable area left after other programs' bars. All of these cases
 * work from values alone, so no window or display is needed.
 */
#include "dock/panel/DockPlacement.h"

#include <gtest/gtest.h>

using namespace orvik;

namespace {

DockScreen screen(const QString& name, QRectF frame, double topBar = 0)
{
    // Only the top of the usable area is cut, by the height of the top bar.
    return {name, frame, frame.adjusted(0, topBar, 0, 0)};
}

// A display with panels other programs keep along its edges.
DockScreen withPanels(const QRectF& frame, double left, double top, double right, double bottom)
{
    // The usable area is cut on every side by the given bar thickness.
    return {QStringLiteral("DP-2"), frame, frame.adjusted(left, top, -right, -bottom)};
}

// DP-1 is 1920 × 1080 with a 32 pt top bar. HDMI-1 sits to its right, starting at x 1920.
const QList<DockScreen> twoScreens = {screen(QStringLiteral("DP-1"), QRectF(0, 0, 1920, 1080), 32),
                                      screen(QStringLiteral("HDMI-1"), QRectF(1920, 0, 1280, 1024))};

} // namespace

TEST(DockPlacement, TargetScreenFallsBackToTheFirstDisplay)
{
    const struct {
        const char* name;
        DockScreenMode mode;
        QString screenName;
        std::optional<QString> follow;
        int expected;
    } cases[] = {
        {"primary", DockScreenMode::primary, QStringLiteral("HDMI-1"), QStringLiteral("HDMI-1"), 0},
        {"follow, nothing followed yet", DockScreenMode::followMouse, {}, std::nullopt, 0},
        {"follow a connected display", DockScreenMode::followMouse, {}, QStringLiteral("HDMI-1"), 1},
        {"follow a display that left", DockScreenMode::followMouse, {}, QStringLiteral("DP-9"), 0},
        {"specific, named display", DockScreenMode::specific, QStringLiteral("HDMI-1"), std::nullopt, 1},
        {"specific, unknown name", DockScreenMode::specific, QStringLiteral("Projector"), std::nullopt, 0},
        {"specific, empty name", DockScreenMode::specific, QString(), std::nullopt, 0},
    };
    // A display name that is missing, unknown or empty falls back to index 0, and primary mode
    // ignores the names it is given.
    for (const auto& c : cases)
        EXPECT_EQ(DockPlacement::targetScreenIndex(twoScreens, c.mode, c.screenName, c.follow), c.expected)
            << c.name;
    // With no displays at all there is nothing to choose, so the index is -1.
    EXPECT_EQ(DockPlacement::targetScreenIndex({}, DockScreenMode::primary, {}, std::nullopt), -1);
}

TEST(DockPlacement, PanelFramesOnEveryEdge)
{
    // Worked bottom case: x = (1920 − 600) / 2 = 660 and y = 1080 − 180 = 900. The left case is
    // centred in the 1048 below the bar: 32 + (1048 − 500) / 2 = 306. A frame longer than the
    // usable room is cut down to that room.
    const DockScreen wide = twoScreens[0];   // 1920 x 1080 with a 32 pt top bar
    const DockScreen second = twoScreens[1]; // 1280 x 1024 at x 1920
    const struct {
        const char* name;
        DockScreen screen;
        QSizeF size;
        DockPosition position;
        bool tucked;
        QRectF expected;
    } cases[] = {
        {"bottom, centred on the bottom edge",
         wide,
         {600, 180},
         DockPosition::bottom,
         false,
         {660, 900, 600, 180}},
        {"bottom on the second display",
         second,
         {600, 180},
         DockPosition::bottom,
         false,
         {2260, 844, 600, 180}},
        {"bottom wider than the display",
         second,
         {1500, 180},
         DockPosition::bottom,
         false,
         {1920, 844, 1280, 180}},
        {"bottom tucked", wide, {600, 180}, DockPosition::bottom, true, {660, 990, 600, 180}},
        {"left, centred below the top bar",
         wide,
         {300, 500},
         DockPosition::left,
         false,
         {0, 32 + 274, 300, 500}},
        {"left taller than the room below the bar",
         wide,
         {300, 1200},
         DockPosition::left,
         false,
         {0, 32, 300, 1048}},
        {"left tucked", wide, {300, 500}, DockPosition::left, true, {-90, 306, 300, 500}},
        {"right", second, {300, 500}, DockPosition::right, false, {2900, 262, 300, 500}},
        {"right tucked", second, {300, 500}, DockPosition::right, true, {2990, 262, 300, 500}},
        {"bottom above a 26 pt taskbar",
         withPanels({0, 0, 1920, 1080}, 0, 0, 0, 26),
         {600, 180},
         DockPosition::bottom,
         false,
         {660, 874, 600, 180}},
        {"bottom tucked past the taskbar too",
         withPanels({0, 0, 1920, 1080}, 0, 0, 0, 26),
         {600, 180},
         DockPosition::bottom,
         true,
         {660, 874 + 90 + 26, 600, 180}},
        {"bottom centred beside a left bar",
         withPanels({0, 0, 1920, 1080}, 60, 0, 0, 0),
         {600, 180},
         DockPosition::bottom,
         false,
         {690, 900, 600, 180}},
        {"bottom between side bars, as long as the room between them",
         withPanels({0, 0, 1920, 1080}, 60, 0, 60, 0),
         {1900, 180},
         DockPosition::bottom,
         false,
         {60, 900, 1800, 180}},
        {"left beside a left bar, centred above a taskbar",
         withPanels({0, 0, 1920, 1080}, 60, 30, 0, 50),
         {300, 500},
         DockPosition::left,
         false,
         {60, 30 + 250, 300, 500}},
        {"left tucked past the bar",
         withPanels({0, 0, 1920, 1080}, 60, 0, 0, 0),
         {300, 500},
         DockPosition::left,
         true,
         {-90, 290, 300, 500}},
        {"right beside a right panel",
         withPanels({0, 0, 1920, 1080}, 0, 0, 40, 0),
         {300, 500},
         DockPosition::right,
         false,
         {1580, 290, 300, 500}},
        {"right tucked past the panel",
         withPanels({0, 0, 1920, 1080}, 0, 0, 40, 0),
         {300, 500},
         DockPosition::right,
         true,
         {1580 + 90 + 40, 290, 300, 500}},
    };
    // The fourth argument, 90, is the tuck distance. A tucked frame moves that far past the edge
    // of the whole display, not just past the usable area. Above a 26 pt taskbar, 874 therefore
    // moves by 90 + 26, and beside a 60 pt left bar, x becomes −90.
    for (const auto& c : cases)
        EXPECT_EQ(DockPlacement::panelFrame(c.screen, c.size, c.position, 90, c.tucked), c.expected)
            << c.name;
}

TEST(DockPlacement, TuckDistanceUsesTheUnmagnifiedPlate)
{
    DockSettings s;
    s.bottomOffset = 6;
    s.padding = 8;
    s.magnificationScale = 2;
    // magnificationScale 2 does not show up in the expected sum. The sum adds bottomOffset, the 52
    // icon, padding twice, and 24.
    EXPECT_DOUBLE_EQ(DockPlacement::tuckDistance(s, 52), 6 + 52 + 16 + 24);
}

TEST(DockPlacement, WindowGeometryKeepsWholePixelEdges)
{
    // A fractional width centred on the display: the bottom edge stays on the display's edge.
    const QRectF frame =
        DockPlacement::panelFrame(twoScreens[0], {600.4, 180.2}, DockPosition::bottom, 90, false);
    // A width of 600.4 puts x at 659.8. The window rounds to whole pixels but keeps its bottom
    // edge at 1080, and the width may grow by up to two pixels.
    const QRect window = DockPlacement::windowGeometry(frame);
    EXPECT_EQ(window.y() + window.height(), 1080);
    EXPECT_GE(window.width(), 600);
    EXPECT_LE(window.width(), 602);
}

TEST(DockPlacement, DockEdgeBands)
{
    // At the bottom, the band covers the last two rows of the display and the single row below it.
    // At the left and right it is three columns wide. A point on the other display never counts,
    // even one on its own bottom edge.
    const DockScreen first = twoScreens[0];
    const DockScreen second = twoScreens[1];
    const struct {
        const char* name;
        DockScreen screen;
        QPointF point;
        DockPosition position;
        bool expected;
    } cases[] = {
        {"bottom row", first, {500, 1079}, DockPosition::bottom, true},
        {"second row from the bottom", first, {500, 1078}, DockPosition::bottom, true},
        {"third row from the bottom", first, {500, 1077}, DockPosition::bottom, false},
        {"just below the display", first, {500, 1080}, DockPosition::bottom, true},
        {"two below the display", first, {500, 1081}, DockPosition::bottom, false},
        {"bottom edge of the other display", first, {2000, 1023}, DockPosition::bottom, false},
        {"left, third column", first, {2, 500}, DockPosition::left, true},
        {"left, fourth column", first, {3, 500}, DockPosition::left, false},
        {"right, three columns", second, {3197, 500}, DockPosition::right, true},
        {"right, fourth column", second, {3196, 500}, DockPosition::right, false},
        {"right edge of a display that has a neighbour", first, {1918, 500}, DockPosition::right, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DockPlacement::isMouseAtDockEdge(c.screen, c.point, c.position), c.expected) << c.name;
}

TEST(DockPlacement, ContainmentIsHalfOpen)
{
    const QRectF r(10, 10, 20, 20);
    // The left and top edges count as inside, but the right and bottom edges (30 here) do not.
    EXPECT_TRUE(DockPlacement::contains(r, {10, 10}));
    EXPECT_TRUE(DockPlacement::contains(r, {29.9, 29.9}));
    EXPECT_FALSE(DockPlacement::contains(r, {30, 15}));
    EXPECT_FALSE(DockPlacement::contains(r, {15, 30}));
    EXPECT_FALSE(DockPlacement::contains(r, {9.9, 15}));
}

TEST(DockPlacement, TheDockAtRestOnEveryEdge)
{
    // At rest the dock keeps its length along the edge, and its depth becomes the rest thickness
    // of 71.5. The band rounds this up to 72 and sets it against the edge: 600 + 180 − 72 = 708 at
    // the bottom, and 1000 + 250 − 72 = 1178 on the right.
    const QRect frame(300, 600, 600, 180);
    const QRect side(0, 200, 250, 500);
    const struct {
        DockPosition position;
        QRect frame;
        QSizeF atRest;
        QRect band;
    } cases[] = {
        {DockPosition::bottom, frame, {600, 71.5}, QRect(300, 708, 600, 72)},
        {DockPosition::left, side, {71.5, 500}, QRect(0, 200, 72, 500)},
        {DockPosition::right, side.translated(1000, 0), {71.5, 500}, QRect(1178, 200, 72, 500)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DockPlacement::atRest(c.frame.size(), c.position, 71.5), c.atRest) << int(c.position);
        EXPECT_EQ(DockPlacement::restBand(c.frame, c.position, 71.5), c.band) << int(c.position);
    }
    // Never deeper than the window itself.
    EXPECT_EQ(DockPlacement::restBand(QRect(0, 0, 600, 40), DockPosition::bottom, 71.5),
              QRect(0, 0, 600, 40));
}
