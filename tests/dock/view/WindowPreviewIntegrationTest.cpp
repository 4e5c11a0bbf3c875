// Window previews on a real X server with openbox: two xterms of one app, the pointer moved onto
// the app's tile by xdotool, the panel with both windows' pictures and titles, and a click on the
// second picture that makes that window the active one. Once with a compositing manager
// (xcompmgr: pictures come from the compositor's window pixmaps), once without (pictures read
// from the screen). Also the capture backend alone, with windows that are gone.
#include "dock/panel/DockPanel.h"
#include "dock/previews/WindowPreviewController.h"
#include "dock/previews/WindowPreviewView.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/DockView.h"
#include "dock/view/DockWindowController.h"
#include "platform/Clock.h"
#include "platform/linux/kernel/ProcProcessTable.h"
#include "platform/linux/x11/XcbDesktops.h"
#include "platform/linux/x11/XcbPanelWindows.h"
#include "platform/linux/x11/XcbWindowCapture.h"
#include "platform/linux/x11/XcbWindowSystem.h"
#include "system/LaunchAnimator.h"
#include "system/RunningAppsMonitor.h"

#include "ChildProcess.h"
#include "DesktopSwitching.h"
#include "FakeAppCatalog.h"
#include "PointerDrive.h"
#include "QtGTestPrinters.h"
#include "RealDockFixture.h"
#include "XTestClient.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace orvik;
using orvik::test::waitUntil;

namespace {

// More than one colour, and not all black: a picture of something.
bool showsSomething(const QImage& image)
{
    if (image.isNull())
        return false;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 3; y += 3) {
        for (int x = 0; x < image.width() && colours.size() < 3; x += 3)
            colours.insert(image.pixel(x, y));
    }
    return colours.size() >= 2;
}

// Fixture for the preview tests; it adds two X tools, a terminal tile, the app monitor, the
// preview controller and any spawned processes on top of the real dock fixture.
class WindowPreviewIntegrationTest : public test::RealDockFixture {
protected:
    void SetUp() override
    {
        RealDockFixture::SetUp();
        // A fatal failure in the base set-up leaves no dock store or X connection to build on, so
        // nothing more is set up.
        if (HasFatalFailure())
            return;
        // GTEST_SKIP inside SetUp skips the test body as well, so a machine without xterm or
        // xdotool reports a skip rather than a failure.
        for (const char* program : {"xterm", "xdotool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                GTEST_SKIP() << program << " is not installed";
        }
        m_catalog.setFolder(homePath() + QStringLiteral("/apps"));
        m_catalog.add(QStringLiteral("xterm.desktop"), QStringLiteral("Terminal"), QStringLiteral("XTerm"));
        // Exactly one tile, the terminal's, so the first shown entry is the one the pointer is
        // sent to.
        store().setItems({DockItem::make(DockItem::Kind::app(terminal()))});
        DockSettings settings = store().settings();
        settings.windowPreviews = true;
        // Auto-hide stays off while the pointer travels to the tile; previewAndRaise turns it on
        // only once the panel shows, to check the hold.
        settings.autoHide = false;
        store().setSettings(settings);
    }

    void TearDown() override
    {
        // Torn down in reverse of dependence: the preview controller holds the monitor and window
        // system as services, and the dock was made from the monitor, so previews go first and the
        // monitor last.
        m_previews.reset();
        m_dock.reset();
        m_monitor.reset();
        for (auto& process : m_processes) {
            // Each terminal is killed and given up to two seconds to exit, before the compositor
            // is stopped and the base fixture tears down the X side.
            process->kill();
            process->waitForFinished(2000);
        }
        m_compositor.stop();
        RealDockFixture::TearDown();
    }

    // The catalog path of the terminal entry is both the tile's app and the key under which the
    // monitor groups the running windows.
    QString terminal() const { return m_catalog.pathOf(QStringLiteral("xterm.desktop")); }

    void startTerminal(const QString& title, const QString& geometry, const QString& background)
    {
        // The process is kept in m_processes so TearDown kills it even when an assertion below
        // ends the test early.
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess& process = *m_processes.back();
        // With -hold the window stays open after echo exits. The differing backgrounds and white
        // text give each picture more than one colour, so showsSomething can pass.
        process.start(QStringLiteral("xterm"),
                      {QStringLiteral("-T"), title, QStringLiteral("-geometry"), geometry,
                       QStringLiteral("-bg"), background, QStringLiteral("-fg"), QStringLiteral("white"),
                       QStringLiteral("-hold"), QStringLiteral("-e"), QStringLiteral("echo"),
                       QStringLiteral("text of ") + title});
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    // False when xcompmgr is missing, when it fails to start, or when it does not own the
    // _NET_WM_CM_S0 selection within five seconds; callers treat every false as a reason to skip.
    bool startCompositor()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
            return false;
        return m_compositor.start("xcompmgr", {}) &&
               waitUntil([&] { return m_x.hasSelectionOwner("_NET_WM_CM_S0"); }, 5000);
    }

    // The dock with one terminal tile, its previews attached as the program attaches them.
    void showDock()
    {
        // The monitor is made before makeDock because the dock is built around it, and the preview
        // services below point at it as well.
        m_monitor = std::make_unique<RunningAppsMonitor>(m_windows, m_catalog, m_processTable, m_launching,
                                                         QCoreApplication::applicationPid());
        makeDock(m_monitor.get());
        paintTiles();

        // Every service is a fixture member or a shared instance, and TearDown resets the
        // controller first, so each pointer outlives the controller.
        WindowPreviewController::Services previewServices;
        previewServices.store = &store();
        previewServices.running = m_monitor.get();
        previewServices.windows = &m_windows;
        previewServices.capture = &m_capture;
        previewServices.clock = &platform::Clock::system();
        previewServices.panelWindows = &platform::XcbPanelWindows::shared();
        previewServices.devicePixelRatio = qApp->devicePixelRatio();
        m_previews = std::make_unique<WindowPreviewController>(previewServices);
        // Previews are attached before the panel is shown, the same order the program uses.
        m_dock->attachWindowPreviews(*m_previews);
        m_dock->showPanel();
    }

    // value(0) yields a default entry when nothing is shown, so an empty dock gives whatever
    // screenCentre returns for it, not a crash.
    QPoint tileCentre() { return screenCentre(m_dock->view().shownEntries().value(0)); }

    // Both terminals running, the pointer on their tile, the panel showing both; then a click on
    // the second picture.
    void previewAndRaise(const QString& screenshotName)
    {
        startTerminal(QStringLiteral("Alpha shell"), QStringLiteral("80x24+40+40"), QStringLiteral("navy"));
        startTerminal(QStringLiteral("Beta shell"), QStringLiteral("80x24+260+140"),
                      QStringLiteral("darkgreen"));
        showDock();
        // Waits up to ten seconds until both xterm windows are grouped under the terminal path and
        // that path counts as a regular app.
        ASSERT_TRUE(waitUntil(
            [&] {
                const auto app = m_monitor->runningApplicationForPath(terminal());
                return app && app->windows().size() == 2 && m_monitor->regularAppPaths().contains(terminal());
            },
            10000));
        ASSERT_TRUE(awaitPlacedPanel());

        const QPoint tile = tileCentre();
        // Stepping three pixels beside the tile and then onto it gives a real motion into the
        // tile, even if the pointer already sat at its centre.
        ASSERT_TRUE(test::movePointer(tile - QPoint(3, 0)));
        ASSERT_TRUE(test::movePointer(tile));
        // Up to eight seconds for the panel to open with both pictures; the message reports how
        // many it had.
        ASSERT_TRUE(
            waitUntil([&] { return m_previews->isVisible() && m_previews->thumbs().size() == 2; }, 8000))
            << "thumbs: " << m_previews->thumbs().size();
        // An auto-hidden dock is held open while the panel shows.
        DockSettings settings = store().settings();
        // Auto-hide is switched on only now, while the panel shows, so the hold reason must keep
        // the dock open instead of letting it tuck away.
        settings.autoHide = true;
        store().setSettings(settings);
        EXPECT_TRUE(waitUntil([&] {
            return m_dock->holdReasons().testFlag(DockWindowController::HoldReason::windowPreviewVisible);
        }));

        const QList<WindowThumb> thumbs = m_previews->thumbs();
        QStringList titles;
        for (const WindowThumb& thumb : thumbs) {
            titles << thumb.title;
            EXPECT_TRUE(showsSomething(thumb.image)) << thumb.title.toStdString();
            // Neither side of any picture may exceed 440 pixels.
            EXPECT_LE(std::max(thumb.image.width(), thumb.image.height()), 440);
        }
        // Sorted so the check does not depend on the order in which thumbs lists the windows.
        titles.sort();
        EXPECT_EQ(titles, (QStringList{QStringLiteral("Alpha shell"), QStringLiteral("Beta shell")}));

        DockPanel* panel = m_previews->panel();
        ASSERT_NE(panel, nullptr);
        auto* view = qobject_cast<WindowPreviewView*>(panel->content());
        ASSERT_NE(view, nullptr);
        // The panel stands above the tile.
        EXPECT_LT(panel->geometry().bottom(), tile.y());
        // Written next to the test binary; the name keeps the composited and the plain runs apart.
        panel->grab().save(QCoreApplication::applicationDirPath() + QLatin1Char('/') + screenshotName);

        // The second picture is of the window behind; clicking it brings that one forward.
        const std::uint32_t second = thumbs[1].id;
        // The second window must not already be active, so the later check shows that the click
        // changed the active window.
        ASSERT_NE(m_windows.activeWindow(), second);
        // Waits until the panel is exposed on the server, so the pointer and click land on a
        // window that is really there.
        ASSERT_TRUE(waitUntil([&] { return panel->windowHandle() && panel->windowHandle()->isExposed(); }));
        // Cell 1 is clicked on the assumption that the view's cells follow the order of thumbs(),
        // where index 1 gave the id compared below.
        const QPoint target = view->mapToGlobal(view->cellRect(1).center());
        ASSERT_TRUE(test::movePointer(target - QPoint(2, 0)));
        ASSERT_TRUE(test::movePointer(target));
        // The click is sent only once the controller registers the pointer inside the panel,
        // within three seconds.
        ASSERT_TRUE(waitUntil([&] { return m_previews->isMouseInside(); }, 3000));
        ASSERT_TRUE(test::xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        EXPECT_TRUE(waitUntil([&] { return m_windows.activeWindow() == second; }, 5000))
            << "active: " << m_windows.activeWindow() << ", expected " << second;
        // After the click the panel closes and the dock is not tucked.
        EXPECT_FALSE(m_previews->isVisible());
        EXPECT_FALSE(m_dock->isTucked());
    }

    test::ChildProcess m_compositor;
    test::FakeAppCatalog m_catalog;
    platform::XcbWindowSystem m_windows;
    platform::ProcProcessTable m_processTable;
    platform::XcbWindowCapture m_capture;
    LaunchAnimator m_launching{platform::Clock::system(), [] { return true; }};
    std::unique_ptr<RunningAppsMonitor> m_monitor;
    std::unique_ptr<WindowPreviewController> m_previews;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace

TEST_F(WindowPreviewIntegrationTest, PreviewsAndRaisesWindowsWithACompositor)
{
    // Without a running compositor the composited path cannot be tested, so the test is skipped.
    if (!startCompositor())
        GTEST_SKIP() << "xcompmgr is not installed";
    previewAndRaise(QStringLiteral("window-previews-composited.png"));
}

TEST_F(WindowPreviewIntegrationTest, PreviewsAndRaisesWindowsWithoutACompositor)
{
    // Makes sure no compositor is running, so the pictures must be read from the screen.
    ASSERT_FALSE(m_x.hasSelectionOwner("_NET_WM_CM_S0"));
    previewAndRaise(QStringLiteral("window-previews.png"));
}

TEST_F(WindowPreviewIntegrationTest, WindowsThatAreGoneOrUnmappedGiveNoPicture)
{
    test::XTestClient::Window spec;
    spec.instance = "probe";
    spec.windowClass = "Probe";
    const std::uint32_t mapped = m_x.create(spec);
    // The second window is created and destroyed at once, so its id was once valid but now names
    // nothing.
    const std::uint32_t gone = m_x.create(spec);
    m_x.destroy(gone);
    m_x.flush();
    // Only the mapped window is waited for; the destroyed one must never appear.
    ASSERT_TRUE(waitUntil([&] { return m_windows.stackingOrder().contains(mapped); }));

    QObject context;
    // The plain pass runs first; once started for the second pass, the compositor keeps running
    // until TearDown stops it.
    for (bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "with a compositor" : "without a compositor");
        if (composited && !startCompositor())
            continue;
        std::optional<QList<QSize>> sizes;
        // measure answers with one size per id, in request order, through the callback, which runs
        // on the event loop that waitUntil spins.
        m_capture.measure({mapped, gone, 0x7ffffffu}, &context, [&](const QList<QSize>& s) { sizes = s; });
        ASSERT_TRUE(waitUntil([&] { return sizes.has_value(); }));
        // Only the mapped window has a size; the destroyed id and the third id, which this test
        // never created, give empty sizes.
        EXPECT_EQ(*sizes, (QList<QSize>{QSize(200, 150), QSize(), QSize()}));

        const auto captureAll = [&] {
            std::optional<QList<QImage>> images;
            m_capture.capture({{mapped, QSize(100, 75)}, {gone, QSize(100, 75)}, {0x7ffffffu, QSize(10, 10)}},
                              &context, [&](const QList<QImage>& i) { images = i; });
            // Returns an empty list if no answer came, which the retry loop below treats like a
            // missing picture.
            EXPECT_TRUE(waitUntil([&] { return images.has_value(); }));
            return images.value_or(QList<QImage>{});
        };
        // The window manager maps the new window in its frame a moment after listing it.
        std::optional<QList<QImage>> images = captureAll();
        // waitUntil with a predicate that is never true just pauses its fifty milliseconds, so
        // this retries for roughly two and a half seconds, plus the capture time, until the mapped
        // window yields a picture.
        for (int attempt = 0; attempt < 50 && (images->isEmpty() || images->at(0).isNull()); ++attempt) {
            waitUntil([] { return false; }, 50);
            images = captureAll();
        }
        // One image per request, in order: the mapped window scaled to the 100 by 75 it asked for,
        // and null for the others.
        ASSERT_EQ(images->size(), 3);
        EXPECT_EQ(images->at(0).size(), QSize(100, 75));
        EXPECT_TRUE(images->at(1).isNull());
        EXPECT_TRUE(images->at(2).isNull());
        // Failed captures must not make the backend report itself unavailable.
        EXPECT_TRUE(m_capture.isAvailable());
    }
}

TEST_F(WindowPreviewIntegrationTest, WindowDestroyedWhileItsCaptureIsInFlightGivesNoPictureAndKeepsNothing)
{
    // The test's own pid, used to count the X resources this process holds on the server.
    const auto pid = std::uint32_t(QCoreApplication::applicationPid());
    QObject context;
    // meanwhile runs right after the capture request is sent and before the event loop delivers
    // any answer, so whatever it does meets a capture already in flight. An empty answer yields a
    // null image.
    const auto captureOf = [&](std::uint32_t window, const std::function<void()>& meanwhile) {
        std::optional<QList<QImage>> images;
        m_capture.capture({{window, QSize(120, 90)}}, &context, [&](const QList<QImage>& i) { images = i; });
        meanwhile();
        EXPECT_TRUE(waitUntil([&] { return images.has_value(); }));
        return images.value_or(QList<QImage>{}).value(0);
    };
    for (bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "with a compositor" : "without a compositor");
        if (composited && !startCompositor())
            continue;
        test::XTestClient::Window spec;
        spec.instance = "doomed";
        spec.windowClass = "Doomed";
        const std::uint32_t window = m_x.create(spec);
        ASSERT_TRUE(waitUntil([&] { return m_windows.stackingOrder().contains(window); }));
        // The server's count of what this process holds: the capture's pictures and pixmaps live
        // only while one is read.
        const int pixmaps = m_x.resourcesOfProcess(pid, "PIXMAP");
        const int pictures = m_x.resourcesOfProcess(pid, "PICTURE");
        // A negative count fails the test here, so the comparisons below always work from a real
        // baseline.
        ASSERT_GE(pixmaps, 0);
        // Waits until both counts are back to the baseline taken before any capture.
        const auto keepsNothing = [&] {
            return waitUntil([&] {
                return m_x.resourcesOfProcess(pid, "PIXMAP") == pixmaps &&
                       m_x.resourcesOfProcess(pid, "PICTURE") == pictures;
            });
        };

        // The window manager maps the new window in its frame a moment after listing it.
        QImage live;
        // The same retry as in the previous test: up to fifty tries with a fifty-millisecond pause
        // until the new window can be read.
        for (int attempt = 0; attempt < 50 && live.isNull(); ++attempt) {
            live = captureOf(window, [] {});
            if (live.isNull())
                waitUntil([] { return false; }, 50);
        }
        EXPECT_EQ(live.size(), QSize(120, 90));
        EXPECT_TRUE(keepsNothing());

        // Destroyed right after the first requests went out: whichever step meets it, no picture.
        const QImage gone = captureOf(window, [&] {
            // The flush puts the destroy on the wire at once, behind the capture's first requests,
            // so the window disappears in the middle of the capture.
            m_x.destroy(window);
            m_x.flush();
        });
        EXPECT_TRUE(gone.isNull());
        EXPECT_TRUE(keepsNothing()) << "pixmaps " << m_x.resourcesOfProcess(pid, "PIXMAP") << " of "
                                    << pixmaps << ", pictures " << m_x.resourcesOfProcess(pid, "PICTURE")
                                    << " of " << pictures;
        // A capture that ends in an error must not make the backend report itself unavailable.
        EXPECT_TRUE(m_capture.isAvailable());
    }
}

TEST_F(WindowPreviewIntegrationTest, WindowOnAnotherDesktopGivesThePlaceholderAndIsRaisedThere)
{
    platform::XcbDesktops desktops;
    ASSERT_TRUE(test::switchToDesktop(0));
    // The switch is confirmed through the desktop watcher before the window is created, so it
    // starts on the first desktop.
    ASSERT_TRUE(test::waitForDesktop(desktops, 1));
    test::XTestClient::Window spec;
    spec.instance = "elsewhere";
    spec.windowClass = "Elsewhere";
    const std::uint32_t window = m_x.create(spec);
    ASSERT_TRUE(waitUntil([&] { return m_windows.stackingOrder().contains(window); }));
    // wmctrl must exit with 0, after moving the window by its numeric id (-i) to desktop 1.
    ASSERT_EQ(QProcess::execute(QStringLiteral("wmctrl"),
                                {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(window),
                                 QStringLiteral("-t"), QStringLiteral("1")}),
              0);

    // Off this desktop the window is unmapped: nothing to read, so the placeholder.
    QObject context;
    std::optional<QList<QImage>> images;
    // Each poll checks the last answer and succeeds once its picture is null; otherwise it starts
    // a new capture and answers arrive between polls. This keeps trying for up to five seconds
    // while the window manager unmaps the window.
    ASSERT_TRUE(waitUntil(
        [&] {
            if (images && images->value(0).isNull())
                return true;
            images.reset();
            m_capture.capture({{window, QSize(100, 75)}}, &context,
                              [&](const QList<QImage>& i) { images = i; });
            return false;
        },
        5000));

    // Raising a window that lives on another desktop must switch to that desktop and make the
    // window active.
    m_capture.raise(window);
    EXPECT_TRUE(test::waitForDesktop(desktops, 2));
    EXPECT_TRUE(waitUntil([&] { return m_windows.activeWindow() == window; }, 5000));
    m_x.destroy(window);
    // Switched back to the first desktop so the tests that follow start where they expect.
    EXPECT_TRUE(test::switchToDesktop(0));
    EXPECT_TRUE(test::waitForDesktop(desktops, 1));
}
