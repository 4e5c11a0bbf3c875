// A window cut to what it draws, on a real X server without a compositing manager (the
// picture Qt hands the server has the alpha the shaper reads), over a desktop whose wallpaper
// and windows are faked: every pixel the window shows must be opaque or, over another program's
// window, at least half opaque and never laid over the wallpaper.
#include "dock/panel/WindowShaper.h"

#include "FakeClock.h"
#include "FakeCompositing.h"
#include "FakePanelWindows.h"
#include "XTestClient.h"

#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

// A translucent top-level window that draws a red square in a faint black halo (a shadow or
// soft edge, 4 pixels wide).
class HaloSquare final : public QWidget {
public:
    HaloSquare()
        : QWidget(nullptr, Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        resize(80, 60);
    }
    QRect square{10, 10, 30, 20};
    static constexpr int haloAlpha = 90;

    QRect squareOnScreen() const { return QRect(square.topLeft() * ratio(), square.size() * ratio()); }
    QRect haloOnScreen() const { return squareOnScreen().adjusted(-4, -4, 4, 4).intersected(rect()); }
    int ratio() const { return static_cast<int>(devicePixelRatioF()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(square.adjusted(-4, -4, 4, 4), QColor(0, 0, 0, haloAlpha));
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(square, Qt::red);
    }
};

// The picture the window's last repaint went into, as the X server gets it.
QImage shownPicture(const QWidget& window)
{
    QPaintDevice* device = window.backingStore() ? window.backingStore()->paintDevice() : nullptr;
    return device && device->devType() == QInternal::Image ? *static_cast<QImage*>(device) : QImage();
}

// Pixels of `cut` that show wrongly: any not opaque (the server shows it over black) except,
// over another program's window (`covered`), one at least half opaque; and over the window any
// that shows the wallpaper.
int wronglyShown(const QImage& picture, const QRegion& cut, const QRegion& covered)
{
    int wrong = 0;
    for (const QRect& rect : cut.intersected(picture.rect())) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                if (!covered.contains(QPoint(x, y)))
                    wrong += qAlpha(pixel) != 255;
                else
                    wrong +=
                        qAlpha(pixel) < WindowShaper::bareAlpha || pixel == test::FakeCompositing::wallpaper;
            }
        }
    }
    return wrong;
}

} // namespace

TEST(WindowShaperIntegrationTest, OverAnotherWindowOnlyWhatIsHalfOpaqueShowsAndNeverTheWallpaper)
{
    test::FakeCompositing compositing;
    compositing.setActive(false);
    test::RecordingPanelWindows windows;
    test::FakeClock clock;
    HaloSquare square;
    new WindowShaper(square, {&compositing, &windows, &clock});

    // Over the bare wallpaper the faint halo is kept, laid over the wallpaper.
    square.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&square));
    ASSERT_TRUE(test::waitUntil([&] {
        return !windows.regions.isEmpty() && windows.regions.last() &&
               wronglyShown(shownPicture(square), *windows.regions.last(), {}) == 0;
    }));
    EXPECT_EQ(*windows.regions.last(), QRegion(square.haloOnScreen()));

    // A window comes to lie under the left of the dock's window: there the halo goes at once,
    // the square stays as drawn, and nothing of the wallpaper shows.
    const QRegion covered(QRect(0, 0, 25 * square.ratio(), square.height() * square.ratio()));
    compositing.cover(covered.translated(square.mapToGlobal(QPoint(0, 0)) * square.ratio()));
    const QRegion expectedCut =
        QRegion(square.haloOnScreen()).subtracted(covered).united(square.squareOnScreen());
    ASSERT_TRUE(test::waitUntil([&] { return windows.regions.last() == expectedCut; }))
        << "cut to " << windows.regions.last()->boundingRect().width() << " wide";
    const QImage picture = shownPicture(square);
    EXPECT_EQ(wronglyShown(picture, expectedCut, covered), 0);
    EXPECT_EQ(picture.pixel(square.squareOnScreen().topLeft()), qRgb(255, 0, 0));

    // The square moves left over the window: the cut grows there by whole cells at once, and
    // their undrawn pixels show what the screen showed there (the window), not black, until the
    // cut shrinks once the window keeps still.
    const int readsBefore = compositing.screenReads;
    square.square.translate(-8, 0);
    square.repaint();
    const QRegion grown = *windows.regions.last();
    const QRegion drawn = QRegion(square.haloOnScreen()).subtracted(covered).united(square.squareOnScreen());
    EXPECT_TRUE(grown.contains(square.squareOnScreen()));
    const QRegion undrawn = grown.subtracted(square.haloOnScreen()).intersected(covered);
    ASSERT_FALSE(undrawn.isEmpty());
    EXPECT_GT(compositing.screenReads, readsBefore);
    const QImage during = shownPicture(square);
    EXPECT_EQ(wronglyShown(during, grown, covered), 0);
    EXPECT_EQ(during.pixel(undrawn.begin()->topLeft()), test::FakeCompositing::window);

    clock.advance(WindowShaper::shrinkDelayMs + 1);
    EXPECT_EQ(windows.regions.last(), drawn);
}
