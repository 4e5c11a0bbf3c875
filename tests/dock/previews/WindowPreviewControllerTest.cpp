/*
 * Drives the window preview controller through hovers, fake clock steps and fake capture answers,
 * then checks its thumbs, visibility and panel. The fixture builds a running-apps monitor and the
 * controller lazily, over a fake catalog, window system, capture and screens, so each test can set
 * up windows and capture sizes first. A hover only arms a timer; the app's windows are measured
 * once the clock passes the delay, and thumbs appear only after capture answers with sizes and
 * then pictures. captureSize and panelPosition are pure functions, checked with table cases and no
 * fixture.
 */
#include "dock/previews/WindowPreviewController.h"
#include "dock/panel/DockPanel.h"
#include "dock/previews/WindowPreviewView.h"
#include "system/LaunchAnimator.h"
#include "system/RunningAppsMonitor.h"

#include "FakeAppCatalog.h"
#include "FakeProcessTable.h"
#include "FakeWindowCapture.h"
#include "FakeWindowSystem.h"
#include "QtGTestPrinters.h"
#include "StoreFixture.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvik;
using orvik::platform::WindowInfo;
using orvik::platform::WindowType;
using orvik::test::normalWindow;

namespace {

// Gives the controller whatever screens a test puts in list; the fixture sets one.
class FakeScreens final : public DockScreens {
public:
    QList<DockScreen> list;
    QList<DockScreen> screens() const override { return list; }
};

// One 1920x1080 screen whose usable frame starts 30 points down, so placement is clamped at y 30
// at the top and y 1080 at the bottom.
const DockScreen mainScreen{QStringLiteral("OFF-1"), QRectF(0, 0, 1920, 1080), QRectF(0, 30, 1920, 1050)};

// Two running apps: a terminal (pid 10) and an editor (pid 20).
class WindowPreviewControllerTest : public test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        catalog.add(QStringLiteral("term.desktop"), QStringLiteral("Terminal"), QStringLiteral("XTerm"));
        catalog.add(QStringLiteral("editor.desktop"), QStringLiteral("Editor"));
        DockSettings settings = store().settings();
        settings.windowPreviews = true;
        store().setSettings(settings);
        m_screens.list = {mainScreen};
        // Stacking 1, 2, 3 puts the editor's window 3 on top; within the terminal, 2 lies above 1,
        // which is why its thumbs come as {2, 1}.
        setWindows({titled(normalWindow(1, 10, QStringLiteral("XTerm")), QStringLiteral("one")),
                    titled(normalWindow(2, 10, QStringLiteral("XTerm")), QStringLiteral("two")),
                    titled(normalWindow(3, 20, QStringLiteral("Editor")), QStringLiteral("notes"))},
                   {1, 2, 3});
        // Every window is 800x600, large enough to qualify, so a test shrinks or drops one size to
        // exclude that window.
        for (std::uint32_t id : {1u, 2u, 3u})
            capture.sizes.insert(id, QSize(800, 600));
    }

    void TearDown() override
    {
        // The controller goes before the monitor because its services keep a raw pointer to the
        // monitor.
        m_controller.reset();
        m_monitor.reset();
        StoreFixture::TearDown();
    }

    static WindowInfo titled(WindowInfo window, const QString& title)
    {
        window.title = title;
        return window;
    }

    // The windows in client-list order, and their stacking from bottom to top.
    void setWindows(const QList<WindowInfo>& list, const QList<std::uint32_t>& stacking)
    {
        windows.stacking = stacking;
        windows.setWindows(list);
    }

    QString term() const { return catalog.pathOf(QStringLiteral("term.desktop")); }
    QString editor() const { return catalog.pathOf(QStringLiteral("editor.desktop")); }

    // Built on first use, so a test can change windows, sizes or settings before the monitor and
    // controller are created.
    WindowPreviewController& controller()
    {
        if (!m_controller) {
            m_monitor = std::make_unique<RunningAppsMonitor>(windows, catalog, processes, animator, 999);
            WindowPreviewController::Services services;
            services.store = &store();
            services.running = m_monitor.get();
            services.windows = &windows;
            services.capture = &capture;
            services.clock = &clock;
            services.screens = &m_screens;
            m_controller = std::make_unique<WindowPreviewController>(services);
        }
        return *m_controller;
    }

    // Rests on `path`'s tile for the full delay and lets every capture answer.
    void showPreviews(const QString& path, const QRect& anchor = tileX)
    {
        // hover only arms the show; advancing by showDelayMs fires it and sends the measurement,
        // and answerAll returns the sizes and then the pictures.
        controller().hover(path, anchor);
        clock.advance(WindowPreviewController::showDelayMs);
        capture.answerAll();
    }

    // The ids of the thumbs in the order the controller shows them.
    QList<std::uint32_t> shownIds()
    {
        QList<std::uint32_t> ids;
        for (const WindowThumb& thumb : controller().thumbs())
            ids.append(thumb.id);
        return ids;
    }

    // Two tiles on one row, 80 points apart, for the terminal and the editor.
    static inline const QRect tileX{900, 1000, 60, 60};
    static inline const QRect tileY{980, 1000, 60, 60};

    test::FakeAppCatalog catalog;
    test::FakeProcessTable processes;
    test::FakeWindowSystem windows;
    test::FakeWindowCapture capture;
    LaunchAnimator animator{clock, [] { return true; }};

private:
    FakeScreens m_screens;
    std::unique_ptr<RunningAppsMonitor> m_monitor;
    std::unique_ptr<WindowPreviewController> m_controller;
};

TEST_F(WindowPreviewControllerTest, ShowsTheFrontMostQualifyingWindowsAfterTheRest)
{
    // Eight large windows, one too narrow, one too low, a palette, and the editor's window.
    QList<WindowInfo> list;
    QList<std::uint32_t> stacking;
    // Windows 1 to 8 are 1000x500, so all of them qualify; they are stacked in id order, which
    // makes 8 the highest of them.
    for (std::uint32_t id = 1; id <= 8; ++id) {
        list.append(titled(normalWindow(id, 10, QStringLiteral("XTerm")), QStringLiteral("w%1").arg(id)));
        stacking.append(id);
        capture.sizes.insert(id, QSize(1000, 500));
    }
    list.append(normalWindow(20, 10, QStringLiteral("XTerm")));
    capture.sizes.insert(20, QSize(80, 500));
    list.append(normalWindow(21, 10, QStringLiteral("XTerm")));
    capture.sizes.insert(21, QSize(500, 60));
    WindowInfo palette = normalWindow(22, 10, QStringLiteral("XTerm"));
    palette.type = WindowType::utility;
    list.append(palette);
    capture.sizes.insert(22, QSize(500, 500));
    list.append(normalWindow(30, 20, QStringLiteral("Editor")));
    // The tall window has no title and sits on top; 20 and 21 lie above the eight.
    WindowInfo tall = normalWindow(9, 10, QStringLiteral("XTerm"));
    list.append(tall);
    capture.sizes.insert(9, QSize(200, 400));
    // Final stacking from bottom to top is 1 to 8, then 30, 20, 21, 22 and 9, so 9 is the
    // front-most window.
    setWindows(list, stacking + QList<std::uint32_t>{30, 20, 21, 22, 9});

    QSignalSpy visibility(&controller(), &WindowPreviewController::isVisibleChanged);
    controller().hover(term(), tileX);
    // One millisecond short of the delay nothing is measured; the last millisecond sends exactly
    // one request.
    clock.advance(WindowPreviewController::showDelayMs - 1);
    EXPECT_TRUE(capture.measured.isEmpty());
    clock.advance(1);
    // The request lists the terminal's normal windows from front to back.
    ASSERT_EQ(capture.measured.size(), 1);
    // The palette and the editor's window are never asked about.
    EXPECT_EQ(capture.measured[0], (QList<std::uint32_t>{9, 21, 20, 8, 7, 6, 5, 4, 3, 2, 1}));
    capture.answerAll();

    // Of the eleven measured windows, 20 (80 wide) and 21 (60 high) fail the size check; of the
    // nine left, only the six front-most, 9 and then 8 down to 4, are shown.
    EXPECT_EQ(shownIds(), (QList<std::uint32_t>{9, 8, 7, 6, 5, 4}));
    EXPECT_EQ(controller().appPath(), term());
    EXPECT_TRUE(controller().isVisible());
    EXPECT_EQ(visibility.count(), 1);
    ASSERT_EQ(capture.captured.size(), 6);
    // Capture sizes follow captureSize: the 200x400 window scales up to 220x440, and each 1000x500
    // window scales down to 440x220.
    EXPECT_EQ(capture.captured[0].size, QSize(220, 440));
    EXPECT_EQ(capture.captured[1].size, QSize(440, 220));
    // Window 9 was given no title, so its thumb's title is empty.
    EXPECT_EQ(controller().thumbs()[0].title, QString());
    EXPECT_EQ(controller().thumbs()[1].title, QStringLiteral("w8"));
    EXPECT_EQ(controller().thumbs()[1].pid, 10);
    ASSERT_NE(controller().panel(), nullptr);
    EXPECT_TRUE(controller().panel()->isVisible());
}

TEST_F(WindowPreviewControllerTest, DoesNothingWhenOffOrTheAppIsNotRunning)
{
    // The catalog never got this path, so the app is not running and the hover arms no show at
    // all.
    controller().hover(catalog.pathOf(QStringLiteral("absent.desktop")), tileX);
    clock.advance(1000);
    EXPECT_FALSE(controller().hasPendingShow());

    DockSettings settings = store().settings();
    settings.windowPreviews = false;
    store().setSettings(settings);
    // With previews turned off, the hover measures nothing and the panel is never created.
    controller().hover(term(), tileX);
    clock.advance(1000);
    EXPECT_TRUE(capture.measured.isEmpty());
    EXPECT_FALSE(controller().isVisible());
    EXPECT_EQ(controller().panel(), nullptr);
}

TEST_F(WindowPreviewControllerTest, AppWithoutQualifyingWindowsGetsNoPanel)
{
    // 81x60 is still too small, and window 2 has no size to report, so none of the terminal's
    // windows qualifies.
    capture.sizes.insert(1, QSize(81, 60));
    capture.sizes.remove(2); // vanished before it could be measured
    showPreviews(term());
    EXPECT_TRUE(controller().thumbs().isEmpty());
    // The controller still records the app it looked at, though it shows nothing and captures no
    // picture.
    EXPECT_EQ(controller().appPath(), term());
    EXPECT_FALSE(controller().isVisible());
    EXPECT_TRUE(capture.captured.isEmpty());
}

TEST_F(WindowPreviewControllerTest, WindowThatGivesNoPictureGetsThePlaceholder)
{
    // Window 2 reports its size but yields no image; its thumb keeps a null image and stays first.
    capture.capturable.insert(2, false);
    showPreviews(term());
    ASSERT_EQ(shownIds(), (QList<std::uint32_t>{2, 1}));
    EXPECT_TRUE(controller().thumbs()[0].image.isNull());
    EXPECT_FALSE(controller().thumbs()[1].image.isNull());
    EXPECT_TRUE(controller().isVisible());
}

// Pointer from tile X to tile Y and back to X: the panel must keep X's windows whether the
// switch to Y was still waiting or already loading, with the panel up or not yet shown.
TEST_F(WindowPreviewControllerTest, BackOnTheShownAppBeforeTheSwitchKeepsItsWindows)
{
    // Each case sets whether X's panel was already up and how long the pointer rests on Y before
    // it goes back.
    struct Case {
        const char* name;
        bool visibleFirst;
        int msOnY;
    };
    for (const Case& c :
         {Case{"visible, switch waiting", true, 40}, Case{"visible, switch loading", true, 80},
          Case{"hidden, show waiting", false, 200}}) {
        SCOPED_TRACE(c.name);
        // TearDown followed by SetUp gives each case a fresh store, fresh fakes and a new
        // controller.
        TearDown();
        SetUp();
        if (c.visibleFirst)
            showPreviews(term(), tileX);
        else
            controller().hover(term(), tileX);
        controller().hover(editor(), tileY);
        clock.advance(c.msOnY);
        controller().hover(term(), tileX);
        // Long clock steps and two answer rounds let any timer or load still armed run to its end,
        // so the checks see the settled result.
        clock.advance(1000);
        capture.answerAll();
        clock.advance(1000);
        capture.answerAll();

        // After every case the panel shows X's two windows at tileX, and no show is left pending.
        EXPECT_EQ(controller().appPath(), term());
        EXPECT_EQ(shownIds(), (QList<std::uint32_t>{2, 1}));
        EXPECT_TRUE(controller().isVisible());
        EXPECT_EQ(controller().anchor(), tileX);
        EXPECT_FALSE(controller().hasPendingShow());
    }
}

TEST_F(WindowPreviewControllerTest, CancelledLoadStoresNothing)
{
    controller().hover(term(), tileX);
    clock.advance(WindowPreviewController::showDelayMs);
    // answerNext answers only the size request; the picture capture stays pending, as waiting()
    // returning 1 confirms.
    capture.answerNext(); // sizes in, pictures on their way
    ASSERT_EQ(capture.waiting(), 1);
    QSignalSpy thumbs(&controller(), &WindowPreviewController::thumbsChanged);
    controller().cancelShow();
    controller().hide();
    // Pictures that arrive after cancel and hide must not fill the thumbs, emit thumbsChanged or
    // bring back the app path.
    capture.answerAll();
    EXPECT_EQ(thumbs.count(), 0);
    EXPECT_FALSE(controller().appPath().has_value());
    EXPECT_FALSE(controller().isVisible());
}

TEST_F(WindowPreviewControllerTest, SwitchingAppsWaitsLessAndHoveringTheSameAppOnlyMovesThePanel)
{
    showPreviews(term(), tileX);
    const QRect shownAt = controller().panel()->geometry();

    // Same app with the anchor 20 points higher: no new show is armed, no second measurement is
    // sent, and the panel moves up by the same 20 points.
    controller().hover(term(), tileX.translated(0, -20));
    EXPECT_FALSE(controller().hasPendingShow());
    EXPECT_EQ(capture.measured.size(), 1);
    EXPECT_EQ(controller().panel()->geometry(), shownAt.translated(0, -20));

    controller().hover(editor(), tileY);
    // Switching to another app while the panel is up waits switchDelayMs rather than showDelayMs.
    clock.advance(WindowPreviewController::switchDelayMs - 1);
    EXPECT_EQ(capture.measured.size(), 1);
    clock.advance(1);
    capture.answerAll();
    EXPECT_EQ(controller().appPath(), editor());
    // The editor owns only window 3, so it is the only thumb.
    EXPECT_EQ(shownIds(), QList<std::uint32_t>{3});
}

TEST_F(WindowPreviewControllerTest, HidesAfterThePointerLeavesTileAndPanel)
{
    showPreviews(term());
    // Off the tile, onto the panel within the delay: the panel stays.
    controller().scheduleHide();
    // 200 ms is within the hide delay, so moving onto the panel then cancels the pending hide.
    clock.advance(200);
    controller().setMouseInside(true);
    clock.advance(1000);
    EXPECT_TRUE(controller().isVisible());

    // Off the panel: hidden 0.35 s later unless the pointer comes back.
    controller().setMouseInside(false);
    // One millisecond before hideDelayMs the panel is still up; at exactly hideDelayMs both the
    // controller and its panel are hidden.
    clock.advance(WindowPreviewController::hideDelayMs - 1);
    EXPECT_TRUE(controller().isVisible());
    clock.advance(1);
    EXPECT_FALSE(controller().isVisible());
    EXPECT_FALSE(controller().panel()->isVisible());
    // The last load's windows stay for the next show.
    EXPECT_EQ(shownIds(), (QList<std::uint32_t>{2, 1}));
}

TEST_F(WindowPreviewControllerTest, ClickingAThumbnailRaisesItsWindowAndHides)
{
    showPreviews(term());
    // The panel's content is the preview view; cell 1 holds the second thumb, which is window 1,
    // because the thumbs run {2, 1}.
    auto* view = qobject_cast<WindowPreviewView*>(controller().panel()->content());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->size(), view->sizeHint());

    QTest::mouseMove(view, view->cellRect(1).center());
    QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(1).center());
    // The click asks the capture fake to raise window 1 and hides the panel at once.
    EXPECT_EQ(capture.raised, QList<std::uint32_t>{1});
    EXPECT_FALSE(controller().isVisible());

    // The panel went from under the pointer: the next one still hides once the pointer leaves.
    showPreviews(editor(), tileY);
    ASSERT_TRUE(controller().isVisible());
    // The pointer never entered this new panel, so scheduleHide alone must hide it once
    // hideDelayMs has passed.
    controller().scheduleHide();
    clock.advance(WindowPreviewController::hideDelayMs);
    EXPECT_FALSE(controller().isVisible());
}

TEST(WindowPreviewGeometry, CaptureSizeKeepsTheLongerSideAt440)
{
    // Each frame maps to pixels with the longer side at 440 and the other side scaled in
    // proportion, e.g. 333x100 gives 100 * 440 / 333 = 132; a zero frame still gives 1x1, and the
    // short side of 5000x1 stays at 1.
    const struct {
        QSizeF frame;
        QSize pixels;
    } cases[] = {
        {{1000, 500}, {440, 220}}, {{200, 400}, {220, 440}}, {{1280, 800}, {440, 275}},
        {{333, 100}, {440, 132}},  {{0, 0}, {1, 1}},         {{5000, 1}, {440, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowPreviewController::captureSize(c.frame), c.pixels)
            << c.frame.width() << "x" << c.frame.height();
}

TEST(WindowPreviewGeometry, PanelSitsBesideTheTileInsideTheVisibleFrame)
{
    const QList<DockScreen> screens{mainScreen};
    const QSize size(300, 200);
    // For a 300x200 panel, bottom gives x = 930 - 150 = 780 and y = 1000 - 10 - 200 = 790; left
    // gives x = 60 + 10 = 70 with y centred at 530 - 100 = 430; right gives x = 1860 - 10 - 300 =
    // 1550.
    const struct {
        const char* name;
        QRect anchor;
        DockPosition position;
        QSize size;
        QPoint at;
    } cases[] = {
        {"bottom: centred, 10 above", {900, 1000, 60, 60}, DockPosition::bottom, size, {780, 790}},
        {"left: 10 to the right", {0, 500, 60, 60}, DockPosition::left, size, {70, 430}},
        {"right: 10 to the left", {1860, 500, 60, 60}, DockPosition::right, size, {1550, 430}},
        {"bottom, near the left edge", {0, 1000, 60, 60}, DockPosition::bottom, size, {8, 790}},
        {"left, near the top", {0, 0, 60, 60}, DockPosition::left, size, {70, 38}},
        {"wider than the frame: right edge wins",
         {900, 1000, 60, 60},
         DockPosition::bottom,
         {2000, 200},
         {-88, 790}},
        {"taller than the frame: top edge wins", {0, 500, 60, 60}, DockPosition::left, {300, 1100}, {70, 38}},
        {"on no screen: not clamped", {-500, 1000, 60, 60}, DockPosition::bottom, size, {-620, 790}},
    };
    // Clamping keeps 8 points inside the usable frame: x -120 becomes 8, and y -70 becomes 30 + 8
    // = 38. A panel too wide takes x = 1920 - 8 - 2000 = -88 from the right edge, a panel too tall
    // keeps the top edge at 38, and an anchor on no screen keeps its raw x of -620.
    for (const auto& c : cases)
        EXPECT_EQ(WindowPreviewController::panelPosition(c.anchor, c.size, c.position, screens), c.at)
            << c.name;
}

} // namespace
