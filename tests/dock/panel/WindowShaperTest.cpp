#include "dock/panel/WindowShaper.h"

#include "FakeClock.h"
#include "FakeCompositing.h"
#include "FakePanelWindows.h"
#include "XTestClient.h"

#include "platform/linux/x11/XcbCompositing.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

// A translucent top-level window that draws a square.
class Square final : public QWidget {
public:
    Square()
        : QWidget(nullptr, Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        resize(80, 60);
    }
    QRect square{10, 10, 30, 20};
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(square, Qt::red);
    }
};

QImage withAlpha(const QSize& size, const QList<QPair<QRect, int>>& fills)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const auto& [rect, alpha] : fills)
        painter.fillRect(rect, QColor(255, 255, 255, alpha));
    return image;
}

} // namespace

TEST(WindowShaper, OpaqueRegionKeepsThePixelsDrawnAtLeastThatOpaque)
{
    const struct {
        const char* name;
        QList<QPair<QRect, int>> fills;
        QRect area;
        int minimumAlpha;
        QRegion expected;
    } cases[] = {
        {"nothing drawn", {}, QRect(0, 0, 40, 30), 8, QRegion()},
        {"one square", {{QRect(5, 6, 10, 4), 255}}, QRect(0, 0, 40, 30), 8, QRegion(5, 6, 10, 4)},
        {"below the threshold", {{QRect(5, 6, 10, 4), 7}}, QRect(0, 0, 40, 30), 8, QRegion()},
        {"at the threshold", {{QRect(5, 6, 10, 4), 8}}, QRect(0, 0, 40, 30), 8, QRegion(5, 6, 10, 4)},
        {"a faint shadow without a background beneath",
         {{QRect(5, 6, 10, 4), 90}},
         QRect(0, 0, 40, 30),
         WindowShaper::bareAlpha,
         QRegion()},
        {"two runs in a row and a step",
         {{QRect(0, 0, 4, 10), 255}, {QRect(10, 0, 5, 10), 255}, {QRect(10, 10, 20, 5), 255}},
         QRect(0, 0, 40, 30),
         8,
         QRegion(0, 0, 4, 10) + QRegion(10, 0, 5, 10) + QRegion(10, 10, 20, 5)},
        {"single pixels and short runs, the area starting between them",
         {{QRect(3, 0, 1, 1), 255},
          {QRect(6, 0, 2, 1), 255},
          {QRect(9, 0, 7, 1), 255},
          {QRect(39, 0, 1, 1), 255}},
         QRect(1, 0, 39, 1),
         255,
         QRegion(3, 0, 1, 1) + QRegion(6, 0, 2, 1) + QRegion(9, 0, 7, 1) + QRegion(39, 0, 1, 1)},
        {"only the area asked about",
         {{QRect(0, 0, 40, 30), 255}},
         QRect(30, 20, 20, 20),
         8,
         QRegion(30, 20, 10, 10)},
    };
    for (const auto& c : cases) {
        const QImage image = withAlpha(QSize(40, 30), c.fills);
        EXPECT_EQ(WindowShaper::opaqueRegion(image, c.area, c.minimumAlpha), c.expected) << c.name;
        // The same pixels from an image of another layout.
        EXPECT_EQ(WindowShaper::opaqueRegion(image.convertToFormat(QImage::Format_RGBA8888), c.area,
                                             c.minimumAlpha),
                  c.expected)
            << c.name << ", other layout";
    }
    // An image without alpha is drawn all over.
    QImage opaque(20, 10, QImage::Format_RGB32);
    opaque.fill(Qt::black);
    EXPECT_EQ(WindowShaper::opaqueRegion(opaque, QRect(-5, 0, 10, 100), 8), QRegion(0, 0, 5, 10));
}

TEST(WindowShaper, CutsTheWindowOnlyWhileNoCompositorRunsAndFollowsItLive)
{
    test::FakeCompositing compositing;
    test::RecordingPanelWindows windows;
    test::FakeClock clock;
    Square square;
    auto* shaper = new WindowShaper(square, {&compositing, &windows, &clock});

    // Composited: nothing is cut and nothing is laid beneath. The window's visible region is
    // its whole rectangle, which keeps xfwm4 from shadowing a dock window's rectangle.
    square.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&square));
    EXPECT_FALSE(shaper->isCutting());
    const int dpr = static_cast<int>(square.devicePixelRatioF());
    const QRegion whole(QRect(QPoint(0, 0), square.size() * dpr));
    ASSERT_FALSE(windows.regions.isEmpty());
    for (const std::optional<QRegion>& region : std::as_const(windows.regions))
        EXPECT_EQ(region, whole);
    EXPECT_EQ(compositing.reads, 0);
    EXPECT_EQ(square.children().size(), 1); // the shaper alone
    // A window that changes size is shown whole at its new size at once.
    square.resize(90, 70);
    EXPECT_EQ(windows.regions.last(), QRegion(QRect(QPoint(0, 0), square.size() * dpr)));

    // The compositor stops: the window is cut to what it draws, at once.
    compositing.setActive(false);
    EXPECT_TRUE(shaper->isCutting());
    ASSERT_FALSE(windows.regions.isEmpty());
    ASSERT_TRUE(windows.regions.last().has_value());
    EXPECT_TRUE(
        windows.regions.last()->contains(QRect(square.square.topLeft() * dpr, square.square.size() * dpr)));

    // A repaint that draws the same sends nothing new (the paints so far: shown, drawn off
    // screen for the cut, drawn again with what lies beneath).
    ASSERT_TRUE(test::waitUntil([&] { return square.paints >= 3; }));
    const qsizetype sent = windows.regions.size();
    square.repaint(square.square);
    EXPECT_EQ(windows.regions.size(), sent);

    // The compositor starts again: the cut goes.
    compositing.setActive(true);
    EXPECT_FALSE(shaper->isCutting());
    ASSERT_FALSE(windows.regions.isEmpty());
    EXPECT_EQ(windows.regions.last(), QRegion(QRect(QPoint(0, 0), square.size() * dpr)));
    EXPECT_EQ(square.children().size(), 1);
}

// Without a connection of its own to the display (a server that takes no more clients), the dock
// cannot tell whether a compositor runs: its windows are cut, which shows them right either way,
// rather than shown whole, which shows black around them without a compositor.
TEST(WindowShaper, CutsTheWindowWhenItCannotTellWhetherACompositorRuns)
{
    platform::XcbCompositing unknown(QByteArrayLiteral(":no-such-display"));
    EXPECT_FALSE(unknown.isActive());
    EXPECT_TRUE(unknown.background(QRect(0, 0, 10, 10)).isNull());
    // Where Qt draws without X11 the question does not arise, and nothing is cut.
    EXPECT_TRUE(platform::XcbCompositing::shared().isActive());

    test::RecordingPanelWindows windows;
    test::FakeClock clock;
    Square square;
    auto* shaper = new WindowShaper(square, {&unknown, &windows, &clock});
    square.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&square));
    EXPECT_TRUE(shaper->isCutting());
    // Mapped already cut to what it draws.
    ASSERT_FALSE(windows.regions.isEmpty());
    const int dpr = static_cast<int>(square.devicePixelRatioF());
    EXPECT_EQ(windows.regions.first(),
              QRegion(QRect(square.square.topLeft() * dpr, square.square.size() * dpr)));
}

TEST(WindowShaper, TheCutGrowsByTheWholeCellsTheOutlineReachesBeyondIt)
{
    constexpr int cell = WindowShaper::growthCell;
    const QRect bounds(0, 0, 100, 40);
    const QRegion cut(QRect(10, 10, 30, 20));
    const struct {
        const char* name;
        QRegion outline;
        QRegion grown;
    } cases[] = {
        {"an outline within the cut leaves it as it is", QRegion(QRect(12, 12, 10, 10)), cut},
        {"one pixel beyond takes in its cell", QRegion(QRect(40, 20, 1, 1)),
         cut.united(QRect(2 * cell, cell, cell, cell))},
        {"a run beyond takes in every cell it touches", QRegion(QRect(35, 5, 20, 1)),
         cut.united(QRect(2 * cell, 0, 2 * cell, cell))},
        {"cells stop at the window's edge", QRegion(QRect(99, 39, 1, 1)),
         cut.united(QRect(6 * cell, 2 * cell, 100 - 6 * cell, 40 - 2 * cell))},
        {"left of and above the window's origin, cells start below zero", QRegion(QRect(-3, -3, 2, 2)),
         cut.united(QRect(-cell, -cell, cell, cell).intersected(bounds))},
    };
    for (const auto& c : cases) {
        const QRegion grown = WindowShaper::grownCut(cut, c.outline, bounds);
        EXPECT_EQ(grown, c.grown) << c.name;
        EXPECT_TRUE(grown.subtracted(cut.united(c.outline)).subtracted(c.grown).isEmpty()) << c.name;
    }

    // A picture moving a pixel a frame reshapes the window once per cell, not once per frame:
    // here its right edge runs from x = 40 to 47, within one cell.
    QRegion sent = cut;
    int reshapes = 0;
    for (int x = 11; x <= 18; ++x) {
        const QRegion grown = WindowShaper::grownCut(sent, QRegion(QRect(x, 10, 30, 20)), bounds);
        reshapes += grown != sent;
        sent = grown;
    }
    EXPECT_EQ(reshapes, 1);
}

// The drag overlay shows one small picture in a large transparent window: a compositor that
// shadows windows would shadow the whole rectangle, so it is cut to what it draws with one too,
// with nothing laid beneath (the compositor shows what lies there), whether the compositor runs
// from the start, stops or starts again.
TEST(WindowShaper, AWindowCutUnderACompositorTooShowsOnlyWhatItDraws)
{
    test::FakeCompositing compositing;
    test::RecordingPanelWindows windows;
    test::FakeClock clock;
    Square square;
    auto* shaper = new WindowShaper(square, {&compositing, &windows, &clock});
    shaper->setCutUnderCompositor(true);
    // Cut from what the window draws off screen before it is shown, and whenever the compositor
    // comes or goes (the offscreen platform's own pictures have no alpha to read an outline from).
    const int dpr = static_cast<int>(square.devicePixelRatioF());
    const QRegion drawn(QRect(square.square.topLeft() * dpr, square.square.size() * dpr));
    square.show();
    for (const bool active : {true, false, true}) {
        SCOPED_TRACE(active ? "composited" : "no compositor");
        const int reads = compositing.reads;
        compositing.setActive(active);
        EXPECT_TRUE(shaper->isCutting());
        ASSERT_FALSE(windows.regions.isEmpty());
        EXPECT_EQ(windows.regions.last(), drawn);
        EXPECT_EQ(shaper->visibleRegion(), drawn);
        // Under a compositor nothing beneath is read: it shows what lies there itself.
        if (active) {
            EXPECT_EQ(compositing.reads, reads);
        }
    }
    // Without the cut, a compositor gets the whole window again.
    shaper->setCutUnderCompositor(false);
    EXPECT_FALSE(shaper->isCutting());
    EXPECT_EQ(windows.regions.last(), QRegion(QRect(QPoint(0, 0), square.size() * dpr)));
}

// The X server moves a window with the picture it holds, whose translucent pixels were laid over
// what lay beneath where it stood: moved far in one go (the pointer went on while a frame came
// late), the wallpaper of that place or the dock's plate showed around the lifted icon until its
// next repaint. A window cut without a compositor is painted for its new place with the move
// itself, read from what lies beneath there; under a compositor, which lays what lies beneath,
// the picture moves as it is and is repainted in its own time.
TEST(WindowShaper, AWindowMovedIsPaintedForItsNewPlaceWithTheMove)
{
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "composited" : "no compositor");
        test::FakeCompositing compositing;
        compositing.setActive(composited);
        test::RecordingPanelWindows windows;
        test::FakeClock clock;
        Square square;
        auto* shaper = new WindowShaper(square, {&compositing, &windows, &clock});
        shaper->setCutUnderCompositor(true);
        square.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&square));
        ASSERT_TRUE(test::waitUntil([&] { return square.paints >= 2; }));
        QCoreApplication::processEvents();
        const int paints = square.paints;
        const int reads = compositing.reads;
        square.move(square.pos() + QPoint(60, -140));
        EXPECT_EQ(square.paints > paints, !composited);
        EXPECT_EQ(compositing.reads > reads, !composited);
        ASSERT_TRUE(shaper->isCutting());
    }
}
