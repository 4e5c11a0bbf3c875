#include "FakeAppCatalog.h"
#include "FakeClock.h"
#include "FakeProcessTable.h"
#include "FakeWindowSystem.h"
#include "QtGTestPrinters.h"

#include "platform/AppMatcher.h"
#include "system/LaunchAnimator.h"
#include "system/RunningAppsMonitor.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvik;
using orvik::platform::WindowInfo;
using orvik::platform::WindowType;
using orvik::test::normalWindow;

namespace {

constexpr qint64 ownPid = 999;

class RunningAppsMonitorTest : public ::testing::Test {
protected:
    RunningAppsMonitorTest()
    {
        catalog.add("term.desktop", "Terminal", "XTerm");
        catalog.add("editor.desktop", "Editor");
        catalog.add("files.desktop", "Files");
        catalog.add("palette.desktop", "Palette");
        catalog.add("dock.desktop", "Dock");
        processes.startTimes = {{10, 100}, {11, 500}, {20, 200}, {30, 300}, {ownPid, 50}};
    }
    QString term() const { return catalog.pathOf("term.desktop"); }
    QString editor() const { return catalog.pathOf("editor.desktop"); }
    QString files() const { return catalog.pathOf("files.desktop"); }
    QString palette() const { return catalog.pathOf("palette.desktop"); }
    QString dock() const { return catalog.pathOf("dock.desktop"); }

    // Made on first use, after the test has set up the windows it starts with.
    RunningAppsMonitor& monitor()
    {
        if (!m_monitor)
            m_monitor = std::make_unique<RunningAppsMonitor>(windows, catalog, processes, animator, ownPid,
                                                             [this] { return kept; });
        return *m_monitor;
    }

    test::FakeClock clock;
    test::FakeAppCatalog catalog;
    test::FakeProcessTable processes;
    test::FakeWindowSystem windows;
    LaunchAnimator animator{clock, [] { return true; }};
    // The apps the dock keeps, as the monitor reads them.
    QStringList kept;

private:
    std::unique_ptr<RunningAppsMonitor> m_monitor;
};

TEST_F(RunningAppsMonitorTest, OrdersByLaunchDateWithUndatedAppsFirstInWindowOrder)
{
    WindowInfo undatedA = normalWindow(4, 0, "Files");    // no pid at all
    WindowInfo undatedB = normalWindow(5, 40, "Palette"); // a pid without a start time
    windows.setWindows({normalWindow(1, 30, "Editor"), normalWindow(2, 10, "XTerm"), undatedA, undatedB});

    EXPECT_EQ(monitor().regularAppPaths(), (QStringList{files(), palette(), term(), editor()}));
}

TEST_F(RunningAppsMonitorTest, TwoInstancesGiveOnePathAtTheEarlierLaunch)
{
    windows.setWindows({normalWindow(1, 11, "XTerm"), normalWindow(2, 20, "Editor"),
                        normalWindow(3, 10, "XTerm"), normalWindow(4, 10, "XTerm")});
    EXPECT_EQ(monitor().regularAppPaths(), (QStringList{term(), editor()}));
}

TEST_F(RunningAppsMonitorTest, ListsOnlyOtherProcessesShowingAMainWindowInTheTaskbar)
{
    WindowInfo utility = normalWindow(2, 20, "Palette");
    utility.type = WindowType::utility;
    WindowInfo skipped = normalWindow(3, 30, "Files");
    skipped.skipTaskbar = true;
    WindowInfo transient = normalWindow(4, 11, "Editor");
    transient.type = WindowType::unset;
    transient.transientFor = 1;
    windows.setWindows(
        {normalWindow(1, 10, "XTerm"), utility, skipped, transient, normalWindow(5, ownPid, "Dock")});

    EXPECT_EQ(monitor().regularAppPaths(), QStringList{term()});

    // Apps that are not listed are still found, this process included.
    const auto own = monitor().runningApplicationForPath(dock());
    ASSERT_TRUE(own);
    EXPECT_EQ(own->processIdentifier(), ownPid);
    EXPECT_TRUE(own->isRegular());
    const auto accessory = monitor().runningApplicationForPath(palette());
    ASSERT_TRUE(accessory);
    EXPECT_FALSE(accessory->isRegular());
    EXPECT_EQ(accessory->windows(), QList<std::uint32_t>{2});
}

// The monitor is made with the dock, before any window table has arrived; the whole app
// catalogue is read once the first window needs an app, and again only after it changed.
TEST_F(RunningAppsMonitorTest, ReadsTheCatalogueWhenAWindowFirstNeedsAnApp)
{
    monitor();
    EXPECT_EQ(catalog.applicationReads, 0);

    windows.setWindows({normalWindow(1, 10, "XTerm")});
    EXPECT_EQ(monitor().regularAppPaths(), QStringList{term()});
    windows.setWindows({normalWindow(1, 10, "XTerm"), normalWindow(2, 20, "Editor")});
    EXPECT_EQ(catalog.applicationReads, 1);

    // An app installed while it runs is found once the catalogue says it changed.
    catalog.add("viewer.desktop", "Viewer");
    windows.setWindows({normalWindow(1, 10, "XTerm"), normalWindow(3, 30, "Viewer")});
    EXPECT_EQ(monitor().regularAppPaths(), QStringList{term()});
    catalog.announceChange();
    EXPECT_EQ(monitor().regularAppPaths(), (QStringList{term(), catalog.pathOf("viewer.desktop")}));
    EXPECT_EQ(catalog.applicationReads, 2);
}

TEST_F(RunningAppsMonitorTest, PublishesOnlyWhenTheListChanges)
{
    windows.setWindows({normalWindow(1, 10, "XTerm"), normalWindow(2, 20, "Editor")});
    QSignalSpy published(&monitor(), &RunningAppsMonitor::regularAppPathsChanged);
    const int startReads = processes.startTimeReads;

    // Switching apps, iconifying and restoring a window, renaming it: same list, no news.
    windows.setActive(2);
    windows.setActive(1);
    WindowInfo hidden = normalWindow(2, 20, "Editor");
    hidden.hidden = true;
    hidden.title = "renamed";
    windows.setWindows({normalWindow(1, 10, "XTerm"), hidden});
    windows.setWindows({normalWindow(1, 10, "XTerm"), normalWindow(2, 20, "Editor")});
    EXPECT_EQ(published.count(), 0);
    EXPECT_EQ(monitor().regularAppPaths(), (QStringList{term(), editor()}));
    // Start times are read once per process, not on every refresh.
    EXPECT_EQ(processes.startTimeReads, startReads);

    // A launch appends; quitting removes; the others keep their order.
    windows.setWindows(
        {normalWindow(1, 10, "XTerm"), normalWindow(2, 20, "Editor"), normalWindow(3, 30, "Files")});
    EXPECT_EQ(monitor().regularAppPaths(), (QStringList{term(), editor(), files()}));
    windows.setWindows({normalWindow(1, 10, "XTerm"), normalWindow(3, 30, "Files")});
    EXPECT_EQ(monitor().regularAppPaths(), (QStringList{term(), files()}));
    EXPECT_EQ(published.count(), 2);
}

TEST_F(RunningAppsMonitorTest, EndsTheBounceOfAppsFoundRunningOnly)
{
    monitor();
    animator.startBouncing(term());
    animator.startBouncing(palette());
    animator.startBouncing(term() + "/"); // a different string: keeps bouncing
    WindowInfo utility = normalWindow(2, 20, "Palette");
    utility.type = WindowType::utility;
    windows.setWindows({normalWindow(1, 10, "XTerm"), utility});

    EXPECT_EQ(animator.launching(), (QSet<QString>{palette(), term() + "/"}));
}

TEST_F(RunningAppsMonitorTest, FindsRunningAppsByExactPathOnly)
{
    windows.setWindows(
        {normalWindow(1, 10, "XTerm"), normalWindow(2, 20, "Editor"), normalWindow(3, 11, "XTerm")});
    EXPECT_FALSE(monitor().runningApplicationForPath(term() + "/"));
    EXPECT_FALSE(monitor().runningApplicationForPath("/apps/./term.desktop"));
    EXPECT_FALSE(monitor().runningApplicationForPath(files()));
    EXPECT_FALSE(monitor().runningApplicationForPath(QString()));

    const auto app = monitor().runningApplicationForPath(term());
    ASSERT_TRUE(app);
    EXPECT_EQ(app->path(), term());
    EXPECT_EQ(app->processIdentifiers(), (QList<qint64>{10, 11}));
    EXPECT_EQ(app->windows(), (QList<std::uint32_t>{1, 3}));
}

TEST_F(RunningAppsMonitorTest, RunningAppHandleActsOnAllItsWindows)
{
    WindowInfo iconified = normalWindow(3, 11, "XTerm");
    iconified.hidden = true;
    windows.setWindows({normalWindow(1, 10, "XTerm"), normalWindow(2, 20, "Editor"), iconified});
    windows.stacking = {1, 2, 3}; // 3 on top, but iconified
    const auto app = monitor().runningApplicationForPath(term());
    ASSERT_TRUE(app);

    app->activate();
    EXPECT_EQ(windows.activated, QList<std::uint32_t>{1});
    app->hide();
    EXPECT_EQ(windows.minimized, (QList<std::uint32_t>{1, 3}));
    app->quit();
    EXPECT_EQ(windows.closed, (QList<std::uint32_t>{1, 3}));

    // With every window iconified, the top-most one is brought back.
    WindowInfo first = normalWindow(1, 10, "XTerm");
    first.hidden = true;
    windows.setWindows({first, normalWindow(2, 20, "Editor"), iconified});
    windows.activated.clear();
    monitor().runningApplicationForPath(term())->activate();
    EXPECT_EQ(windows.activated, QList<std::uint32_t>{3});
}

// Windows that match no installed app belong to no app the dock knows: they are left out, and
// the apps around them keep their order.
TEST_F(RunningAppsMonitorTest, WindowsOfUnknownAppsAreLeftOut)
{
    windows.setWindows({normalWindow(1, 10, "XTerm"), normalWindow(2, 20, "Mystery"),
                        normalWindow(3, 20, "Mystery"), normalWindow(4, 30, "Editor")});
    EXPECT_EQ(monitor().regularAppPaths(), (QStringList{term(), editor()}));

    // Once the app is installed, its windows count under its own path, in launch order.
    QSignalSpy published(&monitor(), &RunningAppsMonitor::regularAppPathsChanged);
    catalog.add("mystery.desktop", "Mystery Tool", "Mystery");
    catalog.announceChange();
    EXPECT_EQ(monitor().regularAppPaths(),
              (QStringList{term(), catalog.pathOf("mystery.desktop"), editor()}));
    EXPECT_EQ(published.count(), 1);
}

// A kept copy of a launcher takes its app's windows from the launcher that had them, at the
// refresh after it is kept, and gives them back when it is no longer kept.
TEST_F(RunningAppsMonitorTest, AKeptCopyOfALauncherOwnsItsAppsWindows)
{
    const QString copy = catalog.add("xterm-copy.desktop", "Terminal", "XTerm").path;
    windows.setWindows(
        {normalWindow(1, 10, "XTerm"), normalWindow(2, 20, "Editor"), normalWindow(3, 11, "XTerm")});
    ASSERT_EQ(monitor().regularAppPaths(), (QStringList{term(), editor()}));
    QSignalSpy published(&monitor(), &RunningAppsMonitor::regularAppPathsChanged);

    kept = QStringList{editor(), copy};
    monitor().refresh();
    EXPECT_EQ(monitor().regularAppPaths(), (QStringList{copy, editor()}));
    EXPECT_EQ(published.count(), 1);
    const auto app = monitor().runningApplicationForPath(copy);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->windows(), (QList<std::uint32_t>{1, 3}));
    EXPECT_FALSE(monitor().runningApplicationForPath(term()));

    // Refreshes that find the same kept apps match nothing again.
    const int reads = catalog.applicationReads;
    windows.setActive(2);
    monitor().refresh();
    EXPECT_EQ(catalog.applicationReads, reads);
    EXPECT_EQ(published.count(), 1);

    kept.clear();
    monitor().refresh();
    EXPECT_EQ(monitor().regularAppPaths(), (QStringList{term(), editor()}));
    EXPECT_EQ(published.count(), 2);
}

TEST_F(RunningAppsMonitorTest, NoWindowsNoApps)
{
    EXPECT_TRUE(monitor().regularAppPaths().isEmpty());
    EXPECT_FALSE(monitor().runningApplicationForPath(term()));
}

} // namespace
