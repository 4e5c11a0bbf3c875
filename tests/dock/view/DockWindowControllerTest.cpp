#include "dock/view/DockWindowController.h"
#include "animation/AnimationDriver.h"
#include "dock/panel/DockActivity.h"
#include "dock/panel/DockPanel.h"
#include "dock/panel/DockPlacement.h"
#include "dock/panel/DockPointer.h"
#include "dock/panel/PopoverWindow.h"
#include "dock/view/DockView.h"
#include "model/DockGeometry.h"
#include "platform/PanelWindows.h"

#include "FakePointerMotion.h"
#include "StoreFixture.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#include <QSignalSpy>
#include <QtGui/qpa/qplatformnativeinterface.h>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

class FakeScreens final : public DockScreens {
public:
    QList<DockScreen> list;
    QList<DockScreen> screens() const override { return list; }
    void set(const QList<DockScreen>& screens)
    {
        list = screens;
        emit changed();
    }
};

class RecordingPanelWindows final : public platform::PanelWindows {
public:
    void prepareDockPanel(QWindow&) override { ++prepared; }
    void setInputRegion(QWindow&, const QList<QRect>& region) override { regions.append(region); }
    void setVisibleRegion(QWindow&, const std::optional<QRegion>&) override {}
    DockRule dockRule() const override { return rule; }
    void setKeptRoom(QWindow&, Qt::Edge edge, const QRect& band) override { keptRooms.append({edge, band}); }
    int prepared = 0;
    QList<QList<QRect>> regions;
    DockRule rule = DockRule::free;
    QList<QPair<Qt::Edge, QRect>> keptRooms;
};

const DockScreen firstScreen{QStringLiteral("OFF-1"), QRectF(0, 0, 1920, 1080), QRectF(0, 30, 1920, 1050)};
const DockScreen secondScreen{QStringLiteral("OFF-2"), QRectF(1920, 0, 1280, 1024),
                              QRectF(1920, 0, 1280, 1024)};

class DockWindowControllerTest : public test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        DockActivity::reset();
        QList<DockItem> items;
        for (const char* name : {"files", "browser", "editor"})
            items << DockItem::make(
                DockItem::Kind::app(homePath() + QStringLiteral("/apps/%1.desktop").arg(name)));
        store().setItems(items);
        m_screens.list = {firstScreen};
    }

    void TearDown() override
    {
        m_controller.reset();
        DockActivity::reset();
        StoreFixture::TearDown();
    }

    DockWindowController& controller()
    {
        if (!m_controller) {
            DockWindowController::Services services;
            services.store = &store();
            services.clock = &clock;
            services.screens = &m_screens;
            services.panelWindows = &m_windows;
            services.pointer = &m_pointer;
            services.animations = &m_driver;
            services.cursorPosition = [this] {
                ++m_cursorReads;
                return m_cursor;
            };
            services.motion = m_motion;
            m_controller = std::make_unique<DockWindowController>(services);
        }
        return *m_controller;
    }

    void settings(const std::function<void(DockSettings&)>& change)
    {
        store().mutateSettings(change);
        QCoreApplication::processEvents(); // the re-frame is queued
    }

    // The expected panel frame on a display, computed from the geometry rules.
    QRect expectedFrame(const DockScreen& screen, bool tucked)
    {
        const DockSettings& s = store().settings();
        const bool vertical = s.position != DockPosition::bottom;
        const QList<DockEntry> entries = store().entries({});
        const double d = DockPlacement::tuckDistance(s, DockGeometry::maxThickness(entries, s, vertical));
        return DockPlacement::windowGeometry(DockPlacement::panelFrame(
            screen, DockGeometry::windowSize(entries, s, vertical), s.position, d, tucked));
    }

    QRect geometry() { return controller().panel().geometry(); }
    QPointF bottomEdge(const DockScreen& screen) const
    {
        return {screen.frame.center().x(), screen.frame.bottom()}; // QRectF bottom = y + h
    }

    FakeScreens m_screens;
    RecordingPanelWindows m_windows;
    DockPointer m_pointer;
    AnimationDriver m_driver{clock};
    QPointF m_cursor{960, 300};
    int m_cursorReads = 0; // one per tick
    test::FakePointerMotion m_fakeMotion;
    platform::PointerMotion* m_motion = nullptr; // none: the tick never rests
    std::unique_ptr<DockWindowController> m_controller;
};

} // namespace

TEST_F(DockWindowControllerTest, StartsOnTheFirstDisplayAsADockPanel)
{
    DockWindowController& c = controller();
    EXPECT_EQ(DockWindowController::current(), &c);
    EXPECT_EQ(m_windows.prepared, 1);
    EXPECT_FALSE(c.panel().isVisible()); // created, not shown

    c.showPanel();
    EXPECT_TRUE(c.panel().isVisible());
    EXPECT_EQ(geometry(), expectedFrame(firstScreen, false));
    EXPECT_EQ(c.view().size(), geometry().size());
    EXPECT_TRUE(c.panel().windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(c.panel().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(DockWindowControllerTest, InputRegionIsThePointerBandAndEmptyWhileTucked)
{
    DockWindowController& c = controller();
    c.showPanel();
    ASSERT_FALSE(m_windows.regions.isEmpty());
    const QList<QRect> region = m_windows.regions.last();
    ASSERT_EQ(region.size(), 1);
    const DockSettings& s = store().settings();
    // The band reaches as far as the fully magnified row; the headroom above lets clicks through.
    const int depth = qCeil((s.magnificationScale - 1) * 52 + s.bottomOffset + 52 + 2 * s.padding + 2);
    EXPECT_EQ(region.first(), QRect(0, geometry().height() - depth, geometry().width(), depth));
    EXPECT_LT(depth, geometry().height());

    settings([](DockSettings& s) { s.autoHide = true; });
    m_cursor = QPointF(100, 100);
    clock.advance(700);
    EXPECT_TRUE(c.isTucked());
    EXPECT_TRUE(m_windows.regions.last().isEmpty());
}

TEST_F(DockWindowControllerTest, PointerFeedIsInPanelCoordinatesAndOnlyOverTheShownPanel)
{
    DockWindowController& c = controller();
    c.showPanel();
    m_cursor = geometry().topLeft();
    clock.advance(16);
    EXPECT_EQ(m_pointer.location(), QPointF(0, 0));
    m_cursor = geometry().topLeft() + QPoint(40, 70);
    clock.advance(16);
    EXPECT_EQ(m_pointer.location(), QPointF(40, 70));
    m_cursor = QPointF(geometry().right() + 1, geometry().top() + 70); // just outside
    clock.advance(16);
    EXPECT_FALSE(m_pointer.location().has_value());

    // Resting over the row: once the glide is over, ticks lay nothing out.
    m_cursor = geometry().topLeft() + QPoint(geometry().width() / 2, geometry().height() - 30);
    clock.advance(1500);
    const int passes = c.view().layoutPasses();
    clock.advance(16 * 60);
    EXPECT_EQ(c.view().layoutPasses(), passes);
    EXPECT_FALSE(c.view().hoveredId().isEmpty());
}

// A dock longer than its display's edge shrinks its tiles until the panel fits (never below
// 16 pt), and the stored icon size stays; the tiles magnify as before. A dock that fits is
// drawn as set.
TEST_F(DockWindowControllerTest, ADockLongerThanItsEdgeShrinksItsTilesToFitAndStillMagnifies)
{
    const DockScreen wide{QStringLiteral("4K"), QRectF(0, 0, 3840, 2160), QRectF(0, 30, 3840, 2130)};
    struct Case {
        const char* name;
        int items;
        DockPosition position;
        bool shrinks;
    };
    const Case cases[] = {
        {"200 items on a bottom dock", 200, DockPosition::bottom, true},
        {"100 items on a left dock", 100, DockPosition::left, true},
        {"100 items on a right dock", 100, DockPosition::right, true},
        {"30 items fit as they are", 30, DockPosition::bottom, false},
    };
    m_screens.set({wide});
    DockWindowController& c = controller();
    c.showPanel();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QList<DockItem> items;
        for (int i = 0; i < test.items; ++i)
            items << DockItem::make(DockItem::Kind::app(homePath() + QStringLiteral("/apps/app%1.desktop").arg(i)));
        store().setItems(items);
        settings([&](DockSettings& s) { s.position = test.position; });
        m_cursor = QPointF(1920, 700); // away from the dock
        clock.advance(500);

        EXPECT_EQ(store().settings().iconSize, 52) << "the stored size is the user's";
        const DockSettings& drawn = c.view().settings();
        RecordProperty(test.name, QString::number(drawn.iconSize, 'f', 1).toStdString());
        if (test.shrinks) {
            EXPECT_LT(drawn.iconSize, 52);
            EXPECT_GE(drawn.iconSize, DockGeometry::minimumFittedIconSize);
        } else {
            EXPECT_EQ(drawn.iconSize, 52);
        }
        // Every tile lies on the display.
        const QRect panel = geometry();
        EXPECT_TRUE(wide.frame.contains(QRectF(panel))) << panel.x() << ',' << panel.y() << ' ' << panel.width();
        const QList<DockEntry>& shown = c.view().shownEntries();
        ASSERT_EQ(shown.size(), test.items);
        for (const DockEntry& entry : shown) {
            const QRectF tile = c.view().targetFrame(entry.id)->translated(panel.topLeft());
            ASSERT_TRUE(wide.frame.contains(tile)) << tile.x() << ',' << tile.y();
        }

        // The pointer over a tile magnifies it, the shrunken size times the magnification.
        const DockEntry& middle = shown[test.items / 2];
        m_cursor = c.view().targetFrame(middle.id)->center() + QPointF(panel.topLeft());
        clock.advance(1000);
        EXPECT_EQ(c.view().hoveredId(), middle.id);
        EXPECT_DOUBLE_EQ(c.view().targetScale(middle.id), drawn.magnificationScale);
        const QRectF magnified = *c.view().targetFrame(middle.id);
        EXPECT_NEAR(std::min(magnified.width(), magnified.height()), drawn.iconSize * drawn.magnificationScale, 0.01);
    }
}

// The tick runs as a step of the frames that draw the dock, so a sweep along the row wakes the
// dock once a frame rather than once for the tick and once for the frame it moved.
TEST_F(DockWindowControllerTest, TheTickAndTheFramesItMovesShareOneTimer)
{
    DockWindowController& c = controller();
    c.showPanel();
    m_cursor = QPointF(960, 300);
    clock.advance(1000);
    ASSERT_TRUE(c.isTicking());
    ASSERT_FALSE(c.view().isAnimating());
    const int timers = clock.activeTimers();

    const QRect panel = geometry();
    int animatedFrames = 0;
    for (int i = 0; i < 30; ++i) {
        m_cursor = QPointF(panel.left() + 20 + i * (panel.width() - 40) / 30.0, panel.bottom() - 30);
        clock.advance(16);
        animatedFrames += c.view().isAnimating() ? 1 : 0;
        EXPECT_EQ(clock.activeTimers(), timers);
    }
    EXPECT_GT(animatedFrames, 20);
}

TEST_F(DockWindowControllerTest, AutoHiddenDockRevealsAfterTheDelayAtTheEdge)
{
    settings([](DockSettings& s) {
        s.autoHide = true;
        s.autoHideDelay = 0.15;
    });
    DockWindowController& c = controller();
    c.showPanel();
    ASSERT_TRUE(c.isTucked());
    EXPECT_EQ(geometry(), expectedFrame(firstScreen, true));

    // Leaving the edge before the delay starts the wait again.
    m_cursor = QPointF(960, 1079);
    clock.advance(112);
    m_cursor = QPointF(960, 1070);
    clock.advance(16);
    m_cursor = QPointF(960, 1079);
    clock.advance(112 + 48); // ten ticks at the edge: 144 ms since the first
    EXPECT_TRUE(c.isTucked());
    clock.advance(16);
    EXPECT_FALSE(c.isTucked());
    EXPECT_TRUE(c.isFrameAnimating());
    clock.advance(240);
    EXPECT_FALSE(c.isFrameAnimating());
    EXPECT_EQ(geometry(), expectedFrame(firstScreen, false));
    EXPECT_FALSE(m_windows.regions.last().isEmpty());
}

// The tick rests while nothing can change and the next pointer motion starts it again, early
// enough that the edge wait reveals the dock as if it had never stopped.
TEST_F(DockWindowControllerTest, RestingPointerCostsNoTicksWhileTheEdgeWaitStillRevealsOnTime)
{
    test::FakePointerMotion& motion = m_fakeMotion;
    m_motion = &motion;
    settings([](DockSettings& s) {
        s.autoHide = true;
        s.autoHideDelay = 0.15;
    });
    DockWindowController& c = controller();
    c.showPanel();
    ASSERT_TRUE(c.isTucked());
    const auto expectRestingFor = [&](qint64 ms) {
        EXPECT_FALSE(c.isTicking());
        EXPECT_TRUE(motion.isWaiting());
        const int reads = m_cursorReads;
        clock.advance(ms);
        EXPECT_EQ(m_cursorReads, reads);
    };

    // Tucked, the pointer resting away from the edge.
    clock.advance(100);
    expectRestingFor(10000);

    // The pointer reaches the edge: the reveal comes the delay after the first step there.
    m_cursor = QPointF(960, 1079);
    const qint64 arrived = clock.monotonicMs();
    motion.move();
    EXPECT_TRUE(c.isTicking());
    while (c.isTucked() && clock.monotonicMs() - arrived < 1000)
        clock.advance(1);
    const qint64 revealedAfter = clock.monotonicMs() - arrived;
    EXPECT_GE(revealedAfter, 150);
    EXPECT_LE(revealedAfter, 150 + 2 * DockWindowController::tickIntervalMs);

    // Shown under the resting pointer: the glide ends and the tick rests again.
    clock.advance(400);
    EXPECT_FALSE(c.isTucked());
    EXPECT_EQ(geometry(), expectedFrame(firstScreen, false));
    expectRestingFor(5000);
    EXPECT_FALSE(c.isTucked());

    // A change that can move the dock wakes the tick, which rests once the dock stands still.
    store().addSeparator();
    QCoreApplication::processEvents();
    EXPECT_TRUE(c.isTicking());
    clock.advance(100);
    expectRestingFor(1000);

    // The pointer leaves: the leave wait runs on time and the tucked dock rests.
    m_cursor = QPointF(960, 300);
    motion.move();
    clock.advance(16 * 38);
    EXPECT_FALSE(c.isTucked());
    clock.advance(32);
    EXPECT_TRUE(c.isTucked());
    clock.advance(400);
    expectRestingFor(5000);
}

// A popover, a drag or a preview may end without the pointer moving; the tick keeps stepping
// while one holds the dock, so the leave wait starts when it ends.
TEST_F(DockWindowControllerTest, HoldsThatEndWithoutMotionStillLetTheDockTuck)
{
    test::FakePointerMotion& motion = m_fakeMotion;
    m_motion = &motion;
    settings([](DockSettings& s) { s.autoHide = true; });
    DockWindowController& c = controller();
    c.showPanel();
    c.setTucked(false);
    c.screenParametersChanged();
    m_cursor = QPointF(50, 50);
    DockActivity::incrementOpenPopoverCount();
    clock.advance(3000);
    EXPECT_TRUE(c.isTicking());
    EXPECT_FALSE(c.isTucked());
    DockActivity::decrementOpenPopoverCount(); // closed with the keyboard
    clock.advance(700);
    EXPECT_TRUE(c.isTucked());
    clock.advance(400);
    EXPECT_FALSE(c.isTicking());

    // Where motion can't be reported, the tick never rests.
    motion.available = false;
    c.wake();
    clock.advance(1000);
    EXPECT_TRUE(c.isTicking());
}

TEST_F(DockWindowControllerTest, ZeroDelayRevealsOnTheFirstTickAtTheEdge)
{
    settings([](DockSettings& s) {
        s.autoHide = true;
        s.autoHideDelay = 0;
    });
    DockWindowController& c = controller();
    c.showPanel();
    m_cursor = QPointF(960, 1079);
    clock.advance(16);
    EXPECT_FALSE(c.isTucked());
}

TEST_F(DockWindowControllerTest, ShownDockTucksStrictlyAfterTheGraceWithNothingHoldingIt)
{
    settings([](DockSettings& s) { s.autoHide = true; });
    DockWindowController& c = controller();
    c.showPanel();
    c.setTucked(false);
    c.screenParametersChanged();

    // Within 6 pt of the panel (here: just above its transparent top) holds the dock.
    m_cursor = QPointF(960, geometry().top() - 6);
    clock.advance(2000);
    EXPECT_FALSE(c.isTucked());
    EXPECT_EQ(c.holdReasons(),
              DockWindowController::HoldReasons(DockWindowController::HoldReason::pointerNear));

    m_cursor = QPointF(960, geometry().top() - 7);
    clock.advance(16 * 38); // 0.592 s after the first tick away from the panel
    EXPECT_FALSE(c.isTucked());
    EXPECT_FALSE(c.holdReasons());
    clock.advance(16);
    EXPECT_TRUE(c.isTucked());
    clock.advance(300);
    EXPECT_EQ(geometry(), expectedFrame(firstScreen, true));
}

TEST_F(DockWindowControllerTest, PopoversDragsAndPreviewsHoldTheShownDockWhereverThePointerIs)
{
    settings([](DockSettings& s) { s.autoHide = true; });
    bool previews = false;
    DockWindowController& c = controller();
    c.setWindowPreviewHooks({[&] { return previews; }, {}});
    c.showPanel();
    c.setTucked(false);
    c.screenParametersChanged();
    m_cursor = QPointF(50, 50);

    using R = DockWindowController::HoldReason;
    const struct {
        std::function<void()> hold;
        std::function<void()> release;
        R reason;
    } holds[] = {
        {[] { DockActivity::incrementOpenPopoverCount(); }, [] { DockActivity::decrementOpenPopoverCount(); },
         R::popoverOpen},
        {[] { DockActivity::setDockDragActive(true); }, [] { DockActivity::setDockDragActive(false); },
         R::dragActive},
        {[&] { previews = true; }, [&] { previews = false; }, R::windowPreviewVisible},
    };
    for (const auto& h : holds) {
        h.hold();
        clock.advance(3000);
        EXPECT_FALSE(c.isTucked());
        EXPECT_EQ(c.holdReasons(), DockWindowController::HoldReasons(h.reason));
        h.release();
    }
    clock.advance(700);
    EXPECT_TRUE(c.isTucked());
}

// A tile's popover stands over the dock's window above its tile; the pointer on it belongs to the
// popover: no tile magnifies or is named under it. Beside it, and once it is closed, the tiles
// follow the pointer again.
TEST_F(DockWindowControllerTest, TilesUnderAnOpenPopoverDoNotFollowThePointerOnIt)
{
    // The dock on the platform's own screen, within which the popover keeps itself.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    m_screens.list = {DockScreen{QStringLiteral("OFF-1"), screen, screen}};
    DockWindowController& c = controller();
    c.showPanel();
    const DockEntry middle = c.view().entries()[1];
    const QRect anchor = c.view().targetFrame(middle.id)->translated(geometry().topLeft()).toAlignedRect();
    PopoverWindow popover;
    auto* content = new QWidget;
    content->setFixedSize(200, 120);
    popover.setContent(content);
    popover.popUp(anchor, DockPosition::bottom, false);
    ASSERT_TRUE(popover.isVisible());
    const QRect card = popover.geometry();
    const QPointF onPopover(anchor.center().x(), card.bottom() - 2);
    // Over the dock's window, where the pointer magnifies.
    ASSERT_TRUE(QRectF(c.view().pointerBand()).translated(geometry().topLeft()).contains(onPopover));

    const auto follows = [&](const QPointF& at) {
        m_cursor = at;
        clock.advance(500);
        return m_pointer.location().has_value();
    };
    EXPECT_FALSE(follows(onPopover));
    EXPECT_TRUE(c.view().hoveredId().isEmpty());
    EXPECT_DOUBLE_EQ(c.view().presentedScale(middle.id), 1);
    EXPECT_TRUE(follows(QPointF(card.left() - 4, onPopover.y())));
    EXPECT_TRUE(follows(QPointF(card.right() + 4, onPopover.y())));
    EXPECT_FALSE(follows(onPopover));

    popover.close();
    EXPECT_TRUE(follows(onPopover + QPointF(1, 0)));
    EXPECT_EQ(c.view().hoveredId(), middle.id);
    EXPECT_GT(c.view().presentedScale(middle.id), 1.5);
}

TEST_F(DockWindowControllerTest, SideDocksRevealAtTheirOwnEdges)
{
    for (DockPosition position : {DockPosition::left, DockPosition::right}) {
        m_controller.reset();
        settings([position](DockSettings& s) {
            s.autoHide = true;
            s.autoHideDelay = 0;
            s.position = position;
        });
        DockWindowController& c = controller();
        c.showPanel();
        const double inside = position == DockPosition::left ? 3 : 1916;
        const double edge = position == DockPosition::left ? 2 : 1917;
        m_cursor = QPointF(inside, 500);
        clock.advance(16);
        EXPECT_TRUE(c.isTucked()) << rawValue(position).toStdString();
        m_cursor = QPointF(edge, 500);
        clock.advance(16);
        EXPECT_FALSE(c.isTucked()) << rawValue(position).toStdString();
        clock.advance(300);
        EXPECT_EQ(geometry(), expectedFrame(firstScreen, false));
    }
    // A tucked right dock lies the tuck distance to the right of its shown place.
    const DockSettings& s = store().settings();
    EXPECT_EQ(expectedFrame(firstScreen, true).x() - expectedFrame(firstScreen, false).x(),
              qRound(s.bottomOffset + 52 + 2 * s.padding + 24));
}

TEST_F(DockWindowControllerTest, TurningAutoHideOffRevealsAtOnceThroughTheModelObservation)
{
    settings([](DockSettings& s) { s.autoHide = true; });
    DockWindowController& c = controller();
    c.showPanel();
    ASSERT_TRUE(c.isTucked());
    settings([](DockSettings& s) { s.autoHide = false; });
    EXPECT_FALSE(c.isTucked());
    EXPECT_FALSE(c.isFrameAnimating());
    EXPECT_EQ(geometry(), expectedFrame(firstScreen, false));
}

TEST_F(DockWindowControllerTest, TurningAutoHideOffRevealsOnTheNextTickWithAGlide)
{
    settings([](DockSettings& s) { s.autoHide = true; });
    DockWindowController& c = controller();
    c.showPanel();
    // Off, without the store telling anyone (as a profile switch in the same turn would).
    QSignalBlocker quiet(&store());
    store().mutateSettings([](DockSettings& s) { s.autoHide = false; });
    clock.advance(16);
    EXPECT_FALSE(c.isTucked());
    EXPECT_TRUE(c.isFrameAnimating());
    clock.advance(240);
    EXPECT_EQ(geometry(), expectedFrame(firstScreen, false));
}

TEST_F(DockWindowControllerTest, ItemChangesReframeOncePerTurn)
{
    DockWindowController& c = controller();
    c.showPanel();
    const int width = geometry().width();
    const int regions = m_windows.regions.size();
    store().moveItem(store().items().front().id, 2); // two changes of the items
    store().addSeparator();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_windows.regions.size(), regions + 1);
    EXPECT_EQ(geometry().width(), width + 14 + 6);
    EXPECT_EQ(geometry(), expectedFrame(firstScreen, false));
}

TEST_F(DockWindowControllerTest, FollowsThePointerToAnotherDisplayAfterTheSwitchDelay)
{
    m_screens.list = {firstScreen, secondScreen};
    DockWindowController& c = controller();
    c.showPanel();
    ASSERT_EQ(geometry(), expectedFrame(firstScreen, false));

    // Resting at the other display's bottom edge, but leaving early, cancels.
    m_cursor = bottomEdge(secondScreen) - QPointF(0, 1);
    clock.advance(320);
    EXPECT_EQ(c.switchCandidate(), QStringLiteral("OFF-2"));
    m_cursor = QPointF(2500, 500);
    clock.advance(16);
    EXPECT_FALSE(c.switchCandidate());

    // No switch while a tile is dragged.
    DockActivity::setDockDragActive(true);
    m_cursor = bottomEdge(secondScreen) - QPointF(0, 1);
    clock.advance(600);
    EXPECT_FALSE(c.isSwitchingScreen());
    DockActivity::setDockDragActive(false);

    clock.advance(16 * 23); // 0.352 s from the first tick that saw the candidate
    EXPECT_TRUE(c.isSwitchingScreen());
    EXPECT_FALSE(m_pointer.location().has_value());
    clock.advance(160 + 16);
    EXPECT_EQ(c.followDisplayID(), QStringLiteral("OFF-2"));
    clock.advance(300);
    EXPECT_FALSE(c.isSwitchingScreen());
    EXPECT_FALSE(c.isTucked());
    EXPECT_EQ(geometry(), expectedFrame(secondScreen, false));
}

TEST_F(DockWindowControllerTest, SwitchFromATuckedDockArrivesShown)
{
    m_screens.list = {firstScreen, secondScreen};
    settings([](DockSettings& s) {
        s.autoHide = true;
        s.screenSwitchDelay = 0;
    });
    int previewHides = 0;
    DockWindowController& c = controller();
    c.setWindowPreviewHooks({{}, [&] { ++previewHides; }});
    QSignalSpy switchStarted(&c, &DockWindowController::screenSwitchStarted);
    c.showPanel();
    ASSERT_TRUE(c.isTucked());
    m_cursor = bottomEdge(secondScreen) - QPointF(0, 1);
    clock.advance(16); // candidate seen
    clock.advance(16); // switch starts: the out step takes 0.01 s
    EXPECT_TRUE(c.isSwitchingScreen());
    EXPECT_EQ(previewHides, 1);
    EXPECT_EQ(switchStarted.size(), 1);
    clock.advance(32);
    EXPECT_EQ(c.followDisplayID(), QStringLiteral("OFF-2"));
    EXPECT_FALSE(c.isTucked());
    clock.advance(300);
    EXPECT_FALSE(c.isSwitchingScreen());
    EXPECT_EQ(geometry(), expectedFrame(secondScreen, false));
}

TEST_F(DockWindowControllerTest, SpecificDisplayAppearsLaterAndTheDockMovesThere)
{
    settings([](DockSettings& s) {
        s.screenMode = DockScreenMode::specific;
        s.screenName = QStringLiteral("OFF-2");
    });
    DockWindowController& c = controller();
    c.showPanel();
    EXPECT_EQ(geometry(), expectedFrame(firstScreen, false));
    m_screens.set({firstScreen, secondScreen});
    QCoreApplication::processEvents();
    EXPECT_EQ(c.targetScreen()->name, QStringLiteral("OFF-2"));
    EXPECT_EQ(geometry(), expectedFrame(secondScreen, false));

    // With no display at all the panel keeps its frame.
    m_screens.set({});
    QCoreApplication::processEvents();
    EXPECT_FALSE(c.frame(false).has_value());
    EXPECT_EQ(geometry(), expectedFrame(secondScreen, false));
    clock.advance(100);
}

// Qt's own displays: the offscreen platform takes a screen configuration at run time.
TEST_F(DockWindowControllerTest, FollowsQtsDisplaysOnTheOffscreenPlatform)
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    using Setter = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    using Getter = QJsonObject (*)(QPlatformNativeInterface*);
    const auto setter =
        native ? reinterpret_cast<Setter>(native->nativeResourceForIntegration("setConfiguration")) : nullptr;
    const auto getter =
        native ? reinterpret_cast<Getter>(native->nativeResourceForIntegration("configuration")) : nullptr;
    if (!setter || !getter)
        GTEST_SKIP() << "the platform cannot add screens";
    const auto setConfiguration = [&](const QJsonObject& config) { setter(config, native); };
    const auto getConfiguration = [&] { return getter(native); };
    const QJsonObject before = getConfiguration();
    QJsonObject config = before;
    config[QStringLiteral("screens")] =
        QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("OFF-A")},
                               {QStringLiteral("x"), 0},
                               {QStringLiteral("y"), 0},
                               {QStringLiteral("width"), 1600},
                               {QStringLiteral("height"), 900}},
                   QJsonObject{{QStringLiteral("name"), QStringLiteral("OFF-B")},
                               {QStringLiteral("x"), 1600},
                               {QStringLiteral("y"), 0},
                               {QStringLiteral("width"), 1280},
                               {QStringLiteral("height"), 1024}}};
    setConfiguration(config);
    ASSERT_EQ(QGuiApplication::screens().size(), 2);

    DockScreens qtScreens;
    DockWindowController::Services services;
    services.store = &store();
    services.clock = &clock;
    services.screens = &qtScreens;
    services.panelWindows = &m_windows;
    services.pointer = &m_pointer;
    services.animations = &m_driver;
    services.cursorPosition = [this] { return m_cursor; };
    {
        DockWindowController c(services);
        c.showPanel();
        const QList<DockScreen> screens = qtScreens.screens();
        ASSERT_EQ(screens.size(), 2);
        EXPECT_EQ(screens[1].frame, QRectF(1600, 0, 1280, 1024));
        EXPECT_EQ(c.panel().geometry(), expectedFrame(screens[0], false));
        m_cursor = QPointF(1600 + 640, 1023);
        clock.advance(16 * 25);
        clock.advance(500);
        EXPECT_EQ(c.followDisplayID(), QStringLiteral("OFF-B"));
        EXPECT_EQ(c.panel().geometry(), expectedFrame(screens[1], false));
        EXPECT_EQ(c.panel().screen()->name(), QStringLiteral("OFF-B"));
    }
    setConfiguration(before);
}

TEST_F(DockWindowControllerTest, UnderAWindowManagerThatMakesItABarTheDockIsAsDeepAsAtRestAndStays)
{
    // i3 keeps other windows out of all of a dock window and never moves it.
    m_windows.rule = platform::PanelWindows::DockRule::bar;
    settings([](DockSettings& s) {
        s.autoHide = true;
        s.magnification = true;
    });
    DockWindowController& c = controller();
    c.showPanel();
    const DockSettings& s = c.view().settings();
    const double thickness = DockGeometry::maxThickness(c.view().entries(), s, false);
    EXPECT_FALSE(c.isTucked());
    EXPECT_FALSE(s.magnification);
    EXPECT_EQ(geometry().height(), static_cast<int>(std::ceil(DockPlacement::restDepth(s, thickness))));
    EXPECT_EQ(geometry().bottom(), 1079);
    // The pointer far away for longer than the dock waits before it tucks.
    m_cursor = QPointF(960, 300);
    clock.advance(16 * 60);
    EXPECT_FALSE(c.isTucked());
    EXPECT_TRUE(m_windows.keptRooms.isEmpty());
}

TEST_F(DockWindowControllerTest, UnderAWindowManagerThatKeepsRoomByStrutsTheDockKeepsItsRestingBand)
{
    // herbstluftwm keeps a dock window's whole rectangle unless its strut says less.
    m_windows.rule = platform::PanelWindows::DockRule::panel;
    DockWindowController& c = controller();
    c.showPanel();
    ASSERT_FALSE(m_windows.keptRooms.isEmpty());
    const DockSettings& s = c.view().settings();
    const double depth =
        DockPlacement::restDepth(s, DockGeometry::maxThickness(c.view().entries(), s, false));
    const QRect band = m_windows.keptRooms.last().second;
    EXPECT_EQ(m_windows.keptRooms.last().first, Qt::BottomEdge);
    EXPECT_EQ(band, DockPlacement::restBand(geometry(), DockPosition::bottom, depth));
    EXPECT_EQ(band.bottom(), geometry().bottom());
    EXPECT_LT(band.height(), geometry().height());

    // An auto-hidden dock comes and goes over the windows and keeps nothing.
    settings([](DockSettings& s) { s.autoHide = true; });
    clock.advance(16 * 60);
    EXPECT_TRUE(c.isTucked());
    EXPECT_TRUE(m_windows.keptRooms.last().second.isEmpty());
}
