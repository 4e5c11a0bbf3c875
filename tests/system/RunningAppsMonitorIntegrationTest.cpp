/*
 * Runs RunningAppsMonitor against the real X window system, the GIO app catalogue and the kernel
 * process table, using real programs from RealAppsFixture. The tests check the ordered list of
 * regular app paths and when it is published. They check the running-app handles that activate,
 * hide and quit an app's windows. They also check that a launch bounce ends once the app's window
 * appears.
 */
#include "FakeClock.h"
#include "QtGTestPrinters.h"
#include "RealAppsFixture.h"

#include "platform/linux/gio/GioAppCatalog.h"
#include "platform/linux/kernel/ProcProcessTable.h"
#include "platform/linux/x11/XcbWindowSystem.h"
#include "system/LaunchAnimator.h"
#include "system/RunningAppsMonitor.h"

#include <QCoreApplication>
#include <QSignalSpy>

using namespace orvik;
using orvik::test::waitUntil;

namespace {

class RunningAppsMonitorIntegrationTest : public test::RealAppsFixture {
protected:
    // Waits until the monitor lists exactly these paths in this order, and on timeout reports what
    // it did list.
    bool listedAs(const QStringList& paths)
    {
        const bool ok = waitUntil([&] { return monitor.regularAppPaths() == paths; });
        if (!ok)
            ADD_FAILURE() << "listed: " << monitor.regularAppPaths().join(", ").toStdString();
        return ok;
    }

    platform::XcbWindowSystem windows;
    platform::GioAppCatalog catalog;
    platform::ProcProcessTable processes;
    test::FakeClock clock;
    // The animator runs on a fake clock; its callback always returns true.
    LaunchAnimator animator{clock, [] { return true; }};
    // Passing this process's own pid is what keeps the test application's windows off the list.
    RunningAppsMonitor monitor{windows, catalog, processes, animator, QCoreApplication::applicationPid()};
};

TEST_F(RunningAppsMonitorIntegrationTest, FollowsAppsStartingSwitchingAndQuitting)
{
    // This test's own Qt application has windows of its own; they are never listed.
    ASSERT_TRUE(listedAs({}));

    start("xlogo");
    ASSERT_TRUE(listedAs({xlogo()}));
    start("xeyes");
    ASSERT_TRUE(listedAs({xlogo(), xeyes()}));
    start("xterm");
    ASSERT_TRUE(listedAs({xlogo(), xeyes(), xterm()}));

    // Switching between apps and iconifying one publish nothing.
    QSignalSpy published(&monitor, &RunningAppsMonitor::regularAppPathsChanged);
    // Activates the apps in an order different from their launch order, so a reordering of the
    // list would show.
    for (const QString& path : {xlogo(), xterm(), xeyes()}) {
        const auto app = monitor.runningApplicationForPath(path);
        ASSERT_TRUE(app);
        app->activate();
        // Raised to the top (apps that take no keyboard focus are raised without it).
        ASSERT_TRUE(waitUntil([&] {
            const auto stack = windows.stackingOrder();
            // The last entry of stackingOrder is the top-most window.
            return !stack.isEmpty() && app->windows().contains(stack.constLast());
        })) << path.toStdString();
    }
    const auto eyes = monitor.runningApplicationForPath(xeyes());
    // Iconifies eyes' window; the wait below reads the window table until that window reports
    // hidden.
    eyes->hide();
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& window : windows.windows()) {
            if (window.id == eyes->windows().front())
                return window.hidden;
        }
        return false;
    }));
    // Delivers pending events first, so any signal caused by the hide is counted before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(published.count(), 0);

    // Quitting one removes it; the others keep their places.
    eyes->quit();
    ASSERT_TRUE(listedAs({xlogo(), xterm()}));
    // Only the quit changed the list, so exactly one publication was made.
    EXPECT_EQ(published.count(), 1);
    EXPECT_FALSE(monitor.runningApplicationForPath(xeyes()));
}

TEST_F(RunningAppsMonitorIntegrationTest, TwoInstancesAreOneAppAtTheFirstPlace)
{
    start("xterm");
    ASSERT_TRUE(listedAs({xterm()}));
    start("xlogo");
    ASSERT_TRUE(listedAs({xterm(), xlogo()}));
    // Starts a second xterm after xlogo; the wait below lasts until both xterm windows belong to
    // one app.
    start("xterm");
    ASSERT_TRUE(waitUntil([&] {
        const auto app = monitor.runningApplicationForPath(xterm());
        return app && app->windows().size() == 2;
    }));
    // The merged app keeps the place of its earlier instance, ahead of xlogo.
    EXPECT_EQ(monitor.regularAppPaths(), (QStringList{xterm(), xlogo()}));
    EXPECT_EQ(monitor.runningApplicationForPath(xterm())->processIdentifiers().size(), 2);
}

TEST_F(RunningAppsMonitorIntegrationTest, EndsTheBounceWhenTheWindowAppears)
{
    // xeyes is marked as bouncing but never started, so its bounce must outlive xlogo's.
    animator.startBouncing(xlogo());
    animator.startBouncing(xeyes());
    start("xlogo");
    ASSERT_TRUE(waitUntil([&] { return !animator.isLaunching(xlogo()); }));
    EXPECT_TRUE(animator.isLaunching(xeyes()));
    EXPECT_EQ(monitor.regularAppPaths(), QStringList{xlogo()});
}

} // namespace
