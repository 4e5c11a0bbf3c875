// The dock's windows over a wallpaper on a real X server with openbox, once without a
// compositing manager and once with xcompmgr: where a window draws nothing the wallpaper (or
// the window beneath) shows, and its soft edges lie over the wallpaper rather than over black;
// over another program's window, never over the wallpaper.
// The wallpaper is set by feh, as a user sets it, and tells in every pixel where it is, so a
// picture laid under an edge at the wrong place shows too. Screenshots of the screen are
// written next to the test.
#include "animation/AnimationDriver.h"
#include "dock/drag/DockDragController.h"
#include "dock/drag/DragOverlay.h"
#include "dock/drag/DraggedItemView.h"
#include "dock/drag/PoofView.h"
#include "dock/look/DockBackground.h"
#include "dock/panel/DockPanel.h"
#include "dock/panel/PopoverWindow.h"
#include "dock/panel/WindowShaper.h"
#include "dock/view/DockEntryController.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/DockView.h"
#include "dock/view/DockWindowController.h"
#include "dock/view/TileActions.h"
#include "model/DockStore.h"
#include "platform/Clock.h"
#include "platform/linux/x11/XcbCompositing.h"
#include "system/LaunchAnimator.h"

#include "ChildProcess.h"
#include "FakeSounds.h"
#include "PointerDrive.h"
#include "XTestClient.h"
#include "dock/drag/RealDragServices.h"
#include "dock/view/RealDockFixture.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace orvik;
using orvik::test::waitUntil;

namespace {

using test::screenshot;
using test::wallpaperAt;

QString outputPath(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}


// A picture of the screen at `area`, and questions about it in screen coordinates.
struct Shot {
    QRect area;
    QImage image;

    explicit Shot(const QRect& where)
        : area(where)
        , image(screenshot(where))
    {}

    QColor at(const QPoint& point) const { return image.pixelColor(point - area.topLeft()); }
    bool isWallpaper(const QPoint& point) const { return at(point) == wallpaperAt(point.x(), point.y()); }

    // Pixels of `region` that are not the wallpaper, with the first few named.
    int notWallpaper(const QRegion& region, std::string* firstOnes) const
    {
        int count = 0;
        for (const QRect& rect : region.intersected(area)) {
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    if (isWallpaper(QPoint(x, y)))
                        continue;
                    if (++count <= 3 && firstOnes) {
                        const QColor c = at(QPoint(x, y));
                        *firstOnes += QStringLiteral("(%1,%2)=%3 ").arg(x).arg(y).arg(c.name()).toStdString();
                    }
                }
            }
        }
        return count;
    }

    // Pixels of `region` darker than `share` of the wallpaper in some channel: a shadow may
    // darken the wallpaper, black beneath an edge darkens it far more.
    int darkerThan(const QRegion& region, double share) const
    {
        int count = 0;
        for (const QRect& rect : region.intersected(area)) {
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    const QColor c = at(QPoint(x, y));
                    const QColor w = wallpaperAt(x, y);
                    if (c.red() < w.red() * share || c.green() < w.green() * share ||
                        c.blue() < w.blue() * share)
                        ++count;
                }
            }
        }
        return count;
    }

    // Pixels of `region` that show neither what lies `beneath` nor grey: something blended with
    // the colourful wallpaper (over a window the dock draws greys, and its icons are left out of
    // `region`).
    int tinted(const QRegion& region, const std::function<QColor(const QPoint&)>& beneath,
               std::string* firstOnes) const
    {
        int count = 0;
        for (const QRect& rect : region.intersected(area)) {
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    const QColor c = at(QPoint(x, y));
                    const int spread =
                        std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
                    if (spread <= 24 || c == beneath(QPoint(x, y)))
                        continue;
                    if (++count <= 3 && firstOnes)
                        *firstOnes += QStringLiteral("(%1,%2)=%3 ").arg(x).arg(y).arg(c.name()).toStdString();
                }
            }
        }
        return count;
    }

    void save(const QString& name) const { image.save(outputPath(name)); }
};

QRect grown(const QRectF& rect, double by)
{
    return rect.adjusted(-by, -by, by, by).toAlignedRect();
}

// A frame's border band `width` pixels wide.
QRegion border(const QRect& frame, int width)
{
    return QRegion(frame).subtracted(frame.adjusted(width, width, -width, -width));
}

class DockOverWallpaperTest : public test::RealDockFixture, public ::testing::WithParamInterface<bool> {
public:
    static void SetUpTestSuite()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("feh")).isEmpty())
            return;
        s_wallpaperSet = test::setWallpaper();
    }

protected:
    void SetUp() override
    {
        RealDockFixture::SetUp();
        if (HasFatalFailure())
            return;
        if (!s_wallpaperSet) {
            GTEST_SKIP() << "feh is not installed";
        }
        QList<DockItem> items;
        for (const char* name : {"files", "browser", "editor", "music"})
            items << DockItem::make(
                DockItem::Kind::app(homePath() + QStringLiteral("/apps/%1.desktop").arg(name)));
        items << DockItem::make(DockItem::Kind::separator()) << DockItem::make(DockItem::Kind::trash());
        store().setItems(items);
        if (composited()) {
            ASSERT_TRUE(startCompositor()) << "xcompmgr did not start";
        }
        ASSERT_EQ(platform::XcbCompositing::shared().isActive(), composited());
    }

    void TearDown() override
    {
        if (m_dock)
            test::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        m_popover.clear();
        m_dock.reset();
        m_overlay.reset();
        stopCompositor();
        RealDockFixture::TearDown();
    }

    bool composited() const { return GetParam(); }
    static std::string mode(bool composited) { return composited ? "-xcompmgr" : ""; }
    QString shotName(const char* name) const
    {
        return QLatin1String(name) + QString::fromStdString(mode(composited())) + QStringLiteral(".png");
    }

    bool startCompositor()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
            return false;
        return m_compositor.start("xcompmgr", {}) &&
               waitUntil([] { return platform::XcbCompositing::shared().isActive(); });
    }

    void stopCompositor()
    {
        if (!m_compositor.isRunning())
            return;
        m_compositor.stop();
        EXPECT_TRUE(waitUntil([] { return !platform::XcbCompositing::shared().isActive(); }));
    }

    // The dock with its tiles, a drag controller and an overlay of its own, shown and at rest.
    void showDock()
    {
        makeDock();
        DockEntryView& tiles = paintTiles();
        m_overlay = std::make_unique<DragOverlay>(m_animations, platform::Clock::system());
        test::connectDrags(*m_dock, tiles, store(), m_launching, m_sounds, m_animations, m_icons, *m_overlay);
        test::movePointer(QPoint(640, 200));
        m_dock->showPanel();
        ASSERT_TRUE(awaitPlacedPanel());
        ASSERT_TRUE(awaitShownAsItShouldBe(m_dock->panel()));
    }

    // A window of another program, of one colour (0xRRGGBB), at `area` on the screen; 0 when the
    // window manager never took it in.
    std::uint32_t placeWindow(const QByteArray& name, std::uint32_t rgb, const QRect& area)
    {
        test::XTestClient::Window spec;
        spec.instance = name;
        spec.windowClass = name;
        spec.title = name;
        const std::uint32_t id = m_x.create(spec);
        m_x.fill(id, rgb);
        // wmctrl finds the window only once the window manager has taken it in.
        const bool placed = waitUntil([&] {
            return test::runProgram(QStringLiteral("wmctrl"),
                                    {QStringLiteral("-r"), QString::fromLatin1(name), QStringLiteral("-e"),
                                     QStringLiteral("0,%1,%2,%3,%4")
                                         .arg(area.x())
                                         .arg(area.y())
                                         .arg(area.width())
                                         .arg(area.height())}) == 0;
        });
        if (!placed)
            m_x.destroy(id);
        return placed ? id : 0;
    }

    // Waits until `window` is cut, by the X server's account, exactly when no compositor runs
    // (always, for one cut under a compositor too), and its cut has settled.
    bool awaitShownAsItShouldBe(QWidget& window, bool cutUnderCompositor = false)
    {
        const bool cut = cutUnderCompositor || !platform::XcbCompositing::shared().isActive();
        const bool settled = waitUntil([&] {
            return window.isVisible() && window.windowHandle()->isExposed() &&
                   m_x.isCut(static_cast<std::uint32_t>(window.winId())) == cut &&
                   !m_dock->view().isAnimating();
        });
        // The cut shrinks to the outline a moment after the last repaint.
        waitUntil([] { return false; }, WindowShaper::shrinkDelayMs + 250);
        return settled;
    }

    QRect frame() const { return *m_dock->frame(false); }
    QRectF onScreen(const QRectF& viewRect) const
    {
        return viewRect.translated(m_dock->view().mapToGlobal(QPointF(0, 0)));
    }
    QRectF plate() const { return onScreen(m_dock->view().presentedPlate()); }
    // What the tiles may draw at rest, on the screen.
    QRegion tiles(double margin) const
    {
        QRegion region;
        for (const DockEntry& entry : m_dock->view().shownEntries()) {
            if (const auto tile = m_dock->view().presentedFrame(entry.id))
                region += grown(onScreen(*tile), margin);
        }
        return region;
    }

    static bool s_wallpaperSet;
    test::ChildProcess m_compositor;
    test::FakeSounds m_sounds;
    LaunchAnimator m_launching{platform::Clock::system(), [] { return true; }};
    std::unique_ptr<DragOverlay> m_overlay;
    QPointer<PopoverWindow> m_popover;
};

bool DockOverWallpaperTest::s_wallpaperSet = false;

using DockOverWallpaperIntegrationTest = DockOverWallpaperTest;

} // namespace

TEST_P(DockOverWallpaperIntegrationTest, PanelShowsTheWallpaperWhereverItDrawsNothing)
{
    ASSERT_NO_FATAL_FAILURE(showDock());
    const QRect window = frame();
    const QRectF plateRect = plate();
    const double reach = DockBackground::shadowReach();
    Shot rest(window);
    rest.save(shotName("dock-over-wallpaper"));

    // Everything but the plate with its shadow and the tiles is the wallpaper, pixel for pixel.
    std::string where;
    const QRegion drawn = QRegion(grown(plateRect, reach + 2)) + tiles(4);
    EXPECT_EQ(rest.notWallpaper(QRegion(window).subtracted(drawn), &where), 0) << where;
    // The shadow and the plate's rounded corners lie over the wallpaper, not over black.
    const QRegion ring = QRegion(grown(plateRect, reach)).subtracted(grown(plateRect, 1));
    EXPECT_EQ(rest.darkerThan(ring, 0.55), 0);
    const QRect plateCorners = plateRect.toAlignedRect();
    for (const QPoint corner : {plateCorners.topLeft(), plateCorners.topRight()})
        EXPECT_EQ(rest.darkerThan(QRegion(QRect(corner, QSize(1, 1))), 0.55), 0) << corner.x();
    // The plate itself is drawn.
    EXPECT_FALSE(rest.isWallpaper(plateRect.center().toPoint()));

    // Magnified under the pointer, with a label over the hovered tile: the corners of the
    // headroom still show the wallpaper.
    const DockEntry first = m_dock->view().shownEntries().first();
    test::movePointer(screenCentre(first));
    ASSERT_TRUE(waitUntil([&] { return m_dock->view().hoveredId() == first.id; }));
    ASSERT_TRUE(waitUntil([&] { return !m_dock->view().isAnimating(); }));
    waitUntil([] { return false; }, 300);
    Shot magnified(window);
    magnified.save(shotName("dock-over-wallpaper-magnified"));
    const QRegion corners = QRegion(QRect(window.topLeft(), QSize(60, 20))) +
                            QRect(window.topRight() - QPoint(59, 0), QSize(60, 20));
    EXPECT_EQ(magnified.notWallpaper(corners, &where), 0) << where;
    EXPECT_EQ(
        magnified.darkerThan(
            QRegion(grown(plateRect, reach)).subtracted(grown(plateRect, 1)).subtracted(tiles(30)), 0.55),
        0);
}

TEST_P(DockOverWallpaperIntegrationTest, WindowUnderTheHeadroomShowsThroughAndStaysBelowThePlate)
{
    ASSERT_NO_FATAL_FAILURE(showDock());
    const QRect window = frame();
    const QRectF plateRect = plate();
    // A window from above the dock down into its plate, between the first two tiles' centres.
    const QList<DockEntry> shown = m_dock->view().shownEntries();
    const int left = screenCentre(shown[0]).x();
    const int right = screenCentre(shown[1]).x();
    const QRect area(left, window.top() - 80, right - left,
                     int(plateRect.center().y()) - (window.top() - 80));
    const std::uint32_t beneath = placeWindow("beneath", 0xd02890, area);
    ASSERT_NE(beneath, 0u) << "the window manager never took the window in";
    const QColor magenta(0xd0, 0x28, 0x90);
    const QPoint inHeadroom(area.center().x(), window.top() + 8);
    const QPoint onPlate(area.center().x(), int(plateRect.center().y()) - 4);
    ASSERT_TRUE(waitUntil([&] { return Shot(QRect(inHeadroom, QSize(1, 1))).at(inHeadroom) == magenta; }))
        << "the window beneath never showed through the dock's headroom";
    // Raised as far as a normal window goes, it stays below the plate.
    test::xdotool({QStringLiteral("windowraise"), QString::number(beneath)});
    waitUntil([] { return false; }, 300);
    const Shot shot(window.united(area));
    shot.save(shotName("dock-over-window"));
    EXPECT_EQ(shot.at(inHeadroom), magenta);
    EXPECT_NE(shot.at(onPlate), magenta);
    EXPECT_NE(shot.at(onPlate), wallpaperAt(onPlate.x(), onPlate.y()));
    m_x.destroy(beneath);
}

TEST_P(DockOverWallpaperIntegrationTest, OverAWindowNeitherThePlateNorTheLabelShowsTheWallpaper)
{
    if (composited()) {
        GTEST_SKIP() << "the compositor lays the edges over the window itself";
    }
    ASSERT_NO_FATAL_FAILURE(showDock());
    const QRect window = frame();
    const QRectF plateRect = plate();
    const double reach = DockBackground::shadowReach();
    // A window of one colour under the whole dock, as a maximised window or a bottom panel lies.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QColor green(0x10, 0xa0, 0x10);
    const std::uint32_t under =
        placeWindow("under", 0x10a010,
                    QRect(0, window.top() - 40, screen.width(), screen.bottom() + 1 - (window.top() - 40)));
    ASSERT_NE(under, 0u) << "the window manager never took the window in";
    const QPoint inHeadroom(window.left() + 4, window.top() + 4);
    ASSERT_TRUE(waitUntil([&] { return Shot(QRect(inHeadroom, QSize(1, 1))).at(inHeadroom) == green; }))
        << "the window never showed through the dock's headroom";
    waitUntil([] { return false; }, WindowShaper::shrinkDelayMs + 300);

    // Around the plate the window shows as it is: no shadow, no edge blended with the wallpaper.
    const Shot rest(window);
    rest.save(shotName("dock-over-window-below"));
    std::string where;
    const auto beneath = [&](const QPoint&) { return green; };
    EXPECT_EQ(rest.tinted(QRegion(grown(plateRect, reach)).subtracted(tiles(6)), beneath, &where), 0)
        << where;
    int notWindow = 0;
    for (const QRect& rect :
         QRegion(grown(plateRect, reach)).subtracted(grown(plateRect, 2)).intersected(rest.area)) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x)
                notWindow += rest.at(QPoint(x, y)) != green;
        }
    }
    EXPECT_EQ(notWindow, 0);
    EXPECT_NE(rest.at(plateRect.center().toPoint()), green);

    // The hover label over the window: grey on the window, not brown with a wallpaper fringe.
    const DockEntry first = m_dock->view().shownEntries().first();
    test::movePointer(screenCentre(first));
    ASSERT_TRUE(waitUntil([&] { return m_dock->view().hoveredId() == first.id; }));
    ASSERT_TRUE(waitUntil([&] { return !m_dock->view().isAnimating(); }));
    waitUntil([] { return false; }, WindowShaper::shrinkDelayMs + 300);
    const Shot hovered(window);
    hovered.save(shotName("dock-label-over-window-below"));
    const QRegion headroom =
        QRegion(QRect(window.left(), window.top(), window.width(), int(plateRect.top()) - window.top()))
            .subtracted(tiles(6));
    EXPECT_EQ(hovered.tinted(headroom, beneath, &where), 0) << where;
    int label = 0;
    for (const QRect& rect : headroom) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x)
                label += hovered.at(QPoint(x, y)) != green;
        }
    }
    EXPECT_GT(label, 0) << "no label shows";
    m_x.destroy(under);
}

TEST_P(DockOverWallpaperIntegrationTest, DraggedTileAndItsPuffLeaveTheWallpaperAroundThem)
{
    ASSERT_NO_FATAL_FAILURE(showDock());
    const DockEntry second = m_dock->view().shownEntries()[1];
    const QPoint start = screenCentre(second);
    // Far above the dock, so the overlay lies wholly over the wallpaper.
    const QPoint off(start.x(), frame().top() - 200);
    ASSERT_TRUE(test::pressAndGlide(start, off, 12));
    ASSERT_TRUE(waitUntil([&] { return m_dock->view().drag() && m_dock->view().drag()->isOutside; }));
    ASSERT_TRUE(waitUntil([&] {
        auto* lifted = qobject_cast<DraggedItemView*>(m_overlay->content());
        return lifted && std::abs(lifted->outsideProgress() - 1) < 0.01 &&
               m_overlay->panel()->geometry().contains(QCursor::pos());
    }));
    // The overlay is cut to its picture under a compositor too, so none shadows its rectangle.
    ASSERT_TRUE(awaitShownAsItShouldBe(*m_overlay->panel(), true));
    const QRect overlay = m_overlay->panel()->geometry();
    const Shot lifted(overlay);
    lifted.save(shotName("dock-drag-over-wallpaper"));
    std::string where;
    EXPECT_EQ(lifted.notWallpaper(border(overlay, 40), &where), 0) << where;
    // The lifted icon's shadow lies over the wallpaper.
    EXPECT_FALSE(lifted.isWallpaper(overlay.center()));

    ASSERT_TRUE(test::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<PoofView*>(m_overlay->content()) != nullptr; }));
    const QPointer<PoofView> puff = qobject_cast<PoofView*>(m_overlay->content());
    ASSERT_TRUE(waitUntil([&] { return !puff || puff->progress() >= 0.4; }, 2000));
    ASSERT_TRUE(puff);
    const Shot puffShot(m_overlay->panel()->geometry());
    puffShot.save(shotName("dock-puff-over-wallpaper"));
    EXPECT_EQ(puffShot.notWallpaper(border(m_overlay->panel()->geometry(), 12), &where), 0) << where;
}

TEST_P(DockOverWallpaperIntegrationTest, OpenPopoverShowsWhatLiesBeneathAroundItsCard)
{
    ASSERT_NO_FATAL_FAILURE(showDock());
    const DockEntry first = m_dock->view().shownEntries().first();
    const QRectF tile = onScreen(*m_dock->view().presentedFrame(first.id));
    // The screen before: the popover stands over the dock's headroom and, with its arrow, over
    // the edge of the plate.
    const QRect window = frame();
    const Shot before(window.adjusted(0, -300, 0, 0));
    m_popover = new PopoverWindow(&m_dock->view());
    auto* label = new QLabel(QStringLiteral("Options of the tile"));
    label->setMargin(24);
    m_popover->setContent(label);
    m_popover->popUp(tile.toAlignedRect(), DockPosition::bottom, false);
    ASSERT_TRUE(awaitShownAsItShouldBe(*m_popover));
    const QRect card = m_popover->geometry();
    ASSERT_TRUE(before.area.contains(card));
    const Shot shot(card);
    shot.save(shotName("dock-popover-over-dock"));

    // Outside the card's rounded corners and beside its arrow, what was there before shows: the
    // wallpaper above the dock, the plate's edge below.
    const int arrow = PopoverWindow::arrowLength;
    const QRegion outside = QRegion(QRect(card.topLeft(), QSize(3, 3))) +
                            QRect(card.topRight() - QPoint(2, 0), QSize(3, 3)) +
                            QRect(card.left(), card.bottom() - arrow + 3, 20, arrow - 3) +
                            QRect(card.right() - 19, card.bottom() - arrow + 3, 20, arrow - 3);
    int changed = 0;
    std::string where;
    for (const QRect& rect : outside) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                if (shot.at(QPoint(x, y)) != before.at(QPoint(x, y)) && ++changed <= 3)
                    where += QStringLiteral("(%1,%2)=%3 was %4 ")
                                 .arg(x)
                                 .arg(y)
                                 .arg(shot.at(QPoint(x, y)).name(), before.at(QPoint(x, y)).name())
                                 .toStdString();
            }
        }
    }
    EXPECT_EQ(changed, 0) << where;
    EXPECT_TRUE(shot.isWallpaper(card.topLeft()));
    // The card's rounded corner is blended with the wallpaper: every pixel of it lies between the
    // card's colour and the wallpaper's, none darker (as over black).
    const QColor cardColour = shot.at(card.topLeft() + QPoint(20, 20));
    int outOfRange = 0;
    for (int y = card.top(); y < card.top() + 6; ++y) {
        for (int x = card.left(); x < card.left() + 6; ++x) {
            const QColor c = shot.at(QPoint(x, y));
            const QColor w = wallpaperAt(x, y);
            const auto between = [](int value, int a, int b) {
                return value >= std::min(a, b) - 3 && value <= std::max(a, b) + 3;
            };
            if (!between(c.red(), cardColour.red(), w.red()) ||
                !between(c.green(), cardColour.green(), w.green()) ||
                !between(c.blue(), cardColour.blue(), w.blue()))
                ++outOfRange;
        }
    }
    EXPECT_EQ(outOfRange, 0);
    EXPECT_FALSE(shot.isWallpaper(card.center()));
}

INSTANTIATE_TEST_SUITE_P(Compositor, DockOverWallpaperIntegrationTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WithXcompmgr") : std::string("Without");
                         });

// Not parametrised: it starts and stops the compositor itself.
class CompositorSwitchIntegrationTest : public DockOverWallpaperTest {};

TEST_P(CompositorSwitchIntegrationTest, StartingAndStoppingACompositorSwitchesTheDockLive)
{
    ASSERT_NO_FATAL_FAILURE(showDock());
    const QRect window = frame();
    const QRectF plateRect = plate();
    const auto id = static_cast<std::uint32_t>(m_dock->panel().winId());
    const QRegion empty =
        QRegion(window).subtracted(QRegion(grown(plateRect, DockBackground::shadowReach() + 2)) + tiles(4));
    ASSERT_TRUE(m_x.isCut(id));
    EXPECT_TRUE(m_dock->panel().shaper().isCutting());

    ASSERT_TRUE(startCompositor());
    EXPECT_TRUE(waitUntil([&] { return !m_x.isCut(id) && !m_dock->panel().shaper().isCutting(); }, 2000));
    waitUntil([] { return false; }, 300);
    Shot composited(window);
    composited.save(QStringLiteral("dock-compositor-started.png"));
    std::string where;
    EXPECT_EQ(composited.notWallpaper(empty, &where), 0) << where;

    stopCompositor();
    EXPECT_TRUE(waitUntil([&] { return m_x.isCut(id) && m_dock->panel().shaper().isCutting(); }, 2000));
    waitUntil([] { return false; }, WindowShaper::shrinkDelayMs + 250);
    Shot bare(window);
    bare.save(QStringLiteral("dock-compositor-stopped.png"));
    EXPECT_EQ(bare.notWallpaper(empty, &where), 0) << where;
    EXPECT_EQ(
        bare.darkerThan(
            QRegion(grown(plateRect, DockBackground::shadowReach())).subtracted(grown(plateRect, 1)), 0.55),
        0);
}

INSTANTIATE_TEST_SUITE_P(FromBare, CompositorSwitchIntegrationTest, ::testing::Values(false));

namespace {

// The name the running window manager gives itself (_NET_WM_NAME of its check window).
QString windowManagerName()
{
    QString out;
    test::runProgram(QStringLiteral("xprop"),
                     {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, &out);
    const QString id = out.section(QLatin1Char('#'), 1).trimmed();
    if (id.isEmpty())
        return {};
    out.clear();
    test::runProgram(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_NAME")},
                     &out);
    return out.section(QLatin1Char('='), 1).trimmed().remove(QLatin1Char('"'));
}

// Replaces the running window manager with `program`; the replaced one exits.
bool replaceWindowManager(test::ChildProcess& process, const QByteArray& program,
                          const QStringList& arguments, const QString& name)
{
    return process.start(program, QStringList{QStringLiteral("--replace")} + arguments) &&
           waitUntil([&] { return windowManagerName().contains(name, Qt::CaseInsensitive); }, 15000);
}

} // namespace

// The panel check under the window managers of other common desktops, with and without their
// own compositors. Openbox is put back afterwards.
class OtherWindowManagersIntegrationTest : public DockOverWallpaperTest {};

TEST_P(OtherWindowManagersIntegrationTest, PanelShowsTheWallpaperUnderXfwm4MetacityAndIcewm)
{
    const struct {
        QByteArray program;
        QStringList arguments;
        QString name;
        // Whether it runs its own compositor; none where it decides for itself.
        std::optional<bool> composites;
        // Whether it shows a panel along the bottom of the screen, a moment after it starts.
        bool bottomPanel = false;
    } managers[] = {
        {"xfwm4", {QStringLiteral("--compositor=off")}, QStringLiteral("xfwm4"), false},
        {"xfwm4", {QStringLiteral("--compositor=on")}, QStringLiteral("xfwm4"), true},
        // Told to leave compositing out, metacity 3.46 still takes the compositor's selection in
        // this test's session (not in a bare one); whatever it does, the dock follows.
        {"metacity",
         {QStringLiteral("--sm-disable"), QStringLiteral("--compositor=none")},
         QStringLiteral("metacity"),
         std::nullopt},
        {"metacity",
         {QStringLiteral("--sm-disable"), QStringLiteral("--compositor=xrender")},
         QStringLiteral("metacity"),
         true},
        // Its taskbar lies along the bottom of the screen, below the dock.
        {"icewm", {}, QStringLiteral("icewm"), false, true},
    };
    const QList<DockItem> items = store().items();
    int checked = 0;
    for (const auto& manager : managers) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(manager.program)).isEmpty())
            continue;
        const std::string label =
            manager.program.toStdString() + " " + manager.arguments.join(u' ').toStdString();
        SCOPED_TRACE(label);
        test::ChildProcess process;
        ASSERT_TRUE(replaceWindowManager(process, manager.program, manager.arguments, manager.name));
        // A compositor announces itself a moment after its window manager does.
        if (manager.composites) {
            EXPECT_TRUE(waitUntil(
                [&] { return platform::XcbCompositing::shared().isActive() == *manager.composites; }, 5000));
        } else {
            waitUntil([] { return false; }, 2000);
        }
        const bool composited = platform::XcbCompositing::shared().isActive();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        if (manager.bottomPanel) {
            const QPoint bottom(screen.center().x(), screen.bottom() - 2);
            EXPECT_TRUE(waitUntil([&] { return !Shot(QRect(bottom, QSize(1, 1))).isWallpaper(bottom); }, 5000));
        }
        const QString name = QString::fromLatin1(manager.program) +
                             (manager.arguments.isEmpty()
                                  ? QString()
                                  : QLatin1Char('-') + manager.arguments.last().section(QLatin1Char('='), 1));
        // The bottom of the screen before the dock shows: the wallpaper, but where a panel lies.
        const Shot before(QRect(0, screen.bottom() - 299, screen.width(), 300));
        QRegion panel;
        for (int y = before.area.top(); y <= before.area.bottom(); ++y) {
            for (int x = before.area.left(); x <= before.area.right(); ++x) {
                if (!before.isWallpaper(QPoint(x, y)))
                    panel += QRect(x, y, 1, 1);
            }
        }
        const auto beforeDock = [&](const QPoint& point) { return before.at(point); };
        ASSERT_NO_FATAL_FAILURE(showDock());
        const QRect window = frame();
        ASSERT_TRUE(before.area.contains(window));
        const QRectF plateRect = plate();
        const double reach = DockBackground::shadowReach();
        const Shot shot(window);
        shot.save(QStringLiteral("dock-over-wallpaper-%1.png").arg(name));
        // The dock is cut exactly when nobody composites.
        EXPECT_EQ(m_dock->panel().shaper().isCutting(), !composited);
        std::string where;
        const QRegion plateAndTiles = QRegion(grown(plateRect, reach + 2)) + tiles(4);
        EXPECT_EQ(shot.notWallpaper(QRegion(window).subtracted(plateAndTiles).subtracted(panel), &where), 0)
            << where;
        EXPECT_EQ(
            shot.darkerThan(
                QRegion(grown(plateRect, reach)).subtracted(grown(plateRect, 1)).subtracted(panel), 0.55),
            0);
        EXPECT_FALSE(shot.isWallpaper(plateRect.center().toPoint()));
        // Over a panel, the panel as it was or the dock's greys: no wallpaper, no shadow of it.
        if (!composited) {
            EXPECT_EQ(shot.tinted(panel.intersected(plateAndTiles).subtracted(tiles(4)), beforeDock, &where),
                      0)
                << where;
        }

        // After a change of size the dock looks as it did at start: xfwm4's compositor gave a
        // dock window that had changed size a shadow of its whole rectangle.
        QList<DockItem> fewer = store().items();
        fewer.removeAt(1);
        store().setItems(fewer);
        ASSERT_TRUE(waitUntil([&] { return frame() != window && m_dock->panel().geometry() == frame(); }));
        ASSERT_TRUE(awaitShownAsItShouldBe(m_dock->panel()));
        waitUntil([] { return false; }, 300);
        const QRect smaller = frame();
        const QRectF smallerPlate = plate();
        const Shot resized(smaller.adjusted(-30, -30, 30, 0).intersected(screen));
        resized.save(QStringLiteral("dock-resized-over-wallpaper-%1.png").arg(name));
        EXPECT_EQ(resized.notWallpaper(QRegion(resized.area)
                                           .subtracted(QRegion(grown(smallerPlate, reach + 2)) + tiles(4))
                                           .subtracted(panel),
                                       &where),
                  0)
            << where;
        m_dock.reset();
        m_overlay.reset();
        store().setItems(items);
        ++checked;
        process.stop();
        EXPECT_TRUE(waitUntil([] { return !platform::XcbCompositing::shared().isActive(); }, 3000));
    }
    static test::ChildProcess openbox;
    ASSERT_TRUE(replaceWindowManager(openbox, "openbox", {}, QStringLiteral("openbox")));
    if (checked == 0) {
        GTEST_SKIP() << "neither xfwm4, metacity nor icewm is installed";
    }
}

INSTANTIATE_TEST_SUITE_P(Bare, OtherWindowManagersIntegrationTest, ::testing::Values(false));
