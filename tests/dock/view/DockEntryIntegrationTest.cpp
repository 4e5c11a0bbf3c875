#include "animation/AnimationDriver.h"
#include "dock/icons/IconCache.h"
#include "dock/look/RunningIndicator.h"
#include "dock/panel/DockPointer.h"
#include "dock/view/DockEntryController.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/DockView.h"
#include "model/DockGeometry.h"
#include "model/DockStore.h"
#include "platform/GioAppCatalog.h"
#include "platform/linux/gio/GioAppOpener.h"
#include "platform/linux/kernel/ProcProcessTable.h"
#include "platform/linux/x11/XcbWindowSystem.h"
#include "system/AppLauncher.h"
#include "system/LaunchAnimator.h"
#include "system/RunningAppsMonitor.h"

#include "QtGTestPrinters.h"
#include "system/RealAppsFixture.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QTest>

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
            waitUntil([&] { return !monitor.runningApplicationForPath(xterm()); });
        }
        RealAppsFixture::TearDown();
    }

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
    store.setAppPathNormalizer([](const QString& path) { return path; });
    store.setItems({DockItem::make(DockItem::Kind::app(xterm())), DockItem::make(DockItem::Kind::trash())});

    AnimationDriver driver(platform::Clock::system());
    DockPointer pointer;
    IconCache::Sources iconSources;
    iconSources.catalog = &catalog;
    IconCache icons(iconSources);
    DockView view(store, &monitor, false, pointer, driver);
    view.setWindowFlag(Qt::FramelessWindowHint);
    DockEntryView::Sources sources;
    sources.icons = &icons;
    auto painter = std::make_unique<DockEntryView>(sources, driver);
    DockEntryView& tiles = *painter;
    view.setTilePainter(std::move(painter));
    TileActions actions;
    actions.launch = [this](const QString& path) { launcher.launch(path); };
    DockEntryController controller(view, tiles, store, animator, actions);

    const QSizeF size = DockGeometry::windowSize(store.entries({}), store.settings(), false);
    view.resize(qCeil(size.width()), qCeil(size.height()));
    view.move(200, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    const DockEntry tile = view.shownEntries().first();
    const QRectF frame = *view.presentedFrame(tile.id);
    const QRectF mark = RunningIndicator::frameFor(frame, store.settings().indicatorStyle,
                                                   DockPosition::bottom, store.settings().padding)
                            .adjusted(-2, -2, 2, 2);
    const QImage idle = view.grab(mark.toAlignedRect()).toImage();

    bool bounced = false;
    QObject::connect(&animator, &LaunchAnimator::launchingChanged, &view,
                     [&] { bounced = bounced || tiles.isBouncing(tile.id); });
    const QPoint target = view.mapToGlobal(frame.center().toPoint());
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {QStringLiteral("mousemove"), QString::number(target.x()),
                                 QString::number(target.y()), QStringLiteral("click"), QStringLiteral("1")}),
              0);

    ASSERT_TRUE(waitUntil([&] { return bounced; })) << "the tile never bounced";
    ASSERT_TRUE(waitUntil([&] { return monitor.regularAppPaths().contains(xterm()); }, 10000))
        << "xterm never showed a window";
    EXPECT_TRUE(waitUntil([&] { return !tiles.isBouncing(tile.id); }));
    // Home again after the 0.2 s return, and the running mark drawn under the icon.
    EXPECT_TRUE(waitUntil([&] { return tiles.bounceOffset(tile.id, store.settings()) == 0; }));
    EXPECT_TRUE(waitUntil([&] { return view.grab(mark.toAlignedRect()).toImage() != idle; }));
    view.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/dock-app-running.png"));
}
