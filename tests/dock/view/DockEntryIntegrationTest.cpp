/*
 * Drives a real xterm launch end to end through the dock. The fixture wires the platform window,
 * catalog and process services into a monitor and launcher that share one animator. The test
 * clicks a pinned tile and waits, in turn, for the bounce, for xterm's window, for the bounce to
 * end and for the running mark to change. It then saves a screenshot, and teardown quits the xterm
 * the dock started.
 */
#include "model/DockStore.h"
#include "platform/linux/gio/GioAppCatalog.h"
#include "platform/linux/gio/GioAppOpener.h"
#include "platform/linux/kernel/ProcProcessTable.h"
#include "platform/linux/x11/XcbWindowSystem.h"
#include "system/AppLauncher.h"
#include "system/LaunchAnimator.h"
#include "system/RunningAppsMonitor.h"

#include "LaunchingDock.h"
#include "QtGTestPrinters.h"
#include "system/RealAppsFixture.h"

#include <QCoreApplication>
#include <QImage>

using namespace orvik;
using orvik::test::waitUntil;

namespace {

class DockEntryIntegrationTest : public test::RealAppsFixture {
protected:
    void TearDown() override
    {
        // The app was started by the dock, not by the fixture: ask it to quit.
        if (const auto app = monitor.runningApplicationForPath(xterm())) {
            app->quit();
            // Waiting until the monitor drops it keeps the next test from finding xterm already
            // running.
            waitUntil([&] { return !monitor.runningApplicationForPath(xterm()); });
        }
        RealAppsFixture::TearDown();
    }

    // Members are built in declaration order, so each service exists before the opener, monitor
    // and launcher that take it.
    platform::XcbWindowSystem windows;
    platform::GioAppCatalog catalog;
    platform::ProcProcessTable processes;
    platform::GioAppOpener opener{catalog};
    LaunchAnimator animator{platform::Clock::system(), [] { return true; }};
    RunningAppsMonitor monitor{windows, catalog, processes, animator, QCoreApplication::applicationPid()};
    AppLauncher launcher{opener, catalog, monitor, animator, platform::Clock::system()};
};

} // namespace

TEST_F(DockEntryIntegrationTest, ClickOnAPinnedAppStartsItBouncesAndThenShowsItRunning)
{
    DockStore store(storeServices());
    // An identity normalizer keeps the tile's path exactly xterm(), the path the monitor is asked
    // about.
    store.setAppPathNormalizer([](const QString& path) { return path; });
    store.setItems({DockItem::make(DockItem::Kind::app(xterm())), DockItem::make(DockItem::Kind::trash())});

    test::LaunchingDock dock(store, monitor, animator, launcher, catalog, store.entries({}));
    ASSERT_TRUE(dock.show());
    DockView& view = dock.view;
    DockEntryView& tiles = *dock.tiles;

    const DockEntry tile = view.shownEntries().first();
    const QRect mark = dock.markFrame(tile);
    // The mark area before launch, compared after start to see the running mark drawn.
    const QImage idle = dock.picture(mark);

    bool bounced = false;
    // The flag latches on any launchingChanged, so a bounce that starts and ends between polls is
    // still caught.
    QObject::connect(&animator, &LaunchAnimator::launchingChanged, &view,
                     [&] { bounced = bounced || tiles.isBouncing(tile.id); });
    ASSERT_TRUE(dock.click(tile));

    ASSERT_TRUE(waitUntil([&] { return bounced; })) << "the tile never bounced";
    // A longer wait, since a real window takes time to appear.
    ASSERT_TRUE(waitUntil([&] { return monitor.regularAppPaths().contains(xterm()); }, 10000))
        << "xterm never showed a window";
    EXPECT_TRUE(waitUntil([&] { return !tiles.isBouncing(tile.id); }));
    // Home again after the 0.2 s return, and the running mark drawn under the icon.
    EXPECT_TRUE(waitUntil([&] { return tiles.bounceOffset(tile.id, store.settings()) == 0; }));
    EXPECT_TRUE(waitUntil([&] { return dock.picture(mark) != idle; }));
    view.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/dock-app-running.png"));
}
