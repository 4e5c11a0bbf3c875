// A user's copy of a system launcher, kept in the dock and started from it under openbox: the
// xterm it starts belongs to the kept tile (its running mark, its windows for the previews, a
// second click bringing it forward), and no second "XTerm" tile comes after the separator,
// although the system's own launcher names xterm's window class just as well.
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

// The launcher Debian installs for xterm, as far as matching and starting go.
const QByteArray xtermKeys = "Name=XTerm\nComment=standard terminal emulator for the X window system\n"
                             "Exec=xterm\nTerminal=false\nIcon=mini.xterm\nStartupWMClass=XTerm\n";

class KeptLauncherIntegrationTest : public test::RealAppsFixture {
protected:
    // Instead of the fixture's launchers: xterm's system launcher in a system data folder, and
    // the user's copy of it in their own applications folder. GIO reads the folders once per
    // process, so this runs before any test touches GIO.
    static void SetUpTestSuite()
    {
        static QTemporaryDir systemData;
        QDir().mkpath(systemData.path() + QStringLiteral("/applications"));
        QFile system(systemLauncher(systemData.path()));
        if (system.open(QIODevice::WriteOnly))
            system.write("[Desktop Entry]\nType=Application\n" + xtermKeys);
        qputenv("XDG_DATA_DIRS", QFile::encodeName(systemData.path()));
        qunsetenv("XDG_CURRENT_DESKTOP");
        s_system = systemLauncher(systemData.path());
        s_copy = write(QStringLiteral("xterm.desktop"), xtermKeys);
    }
    static QString systemLauncher(const QString& dataFolder)
    {
        return dataFolder + QStringLiteral("/applications/debian-xterm.desktop");
    }

    void TearDown() override
    {
        // The terminal was started by the dock, not by the fixture: ask it to quit.
        if (const auto app = monitor.runningApplicationForPath(s_copy)) {
            app->quit();
            waitUntil([&] { return !monitor.runningApplicationForPath(s_copy); });
        }
        RealAppsFixture::TearDown();
    }

    int appTiles(const DockView& view) const
    {
        const QList<DockEntry>& entries = view.shownEntries();
        return int(std::count_if(entries.begin(), entries.end(),
                                 [](const DockEntry& entry) { return entry.content.asApp(); }));
    }

    static inline QString s_system;
    static inline QString s_copy;

    DockStore store{storeServices()};
    platform::XcbWindowSystem windows;
    platform::GioAppCatalog catalog;
    platform::ProcProcessTable processes;
    platform::GioAppOpener opener{catalog};
    LaunchAnimator animator{platform::Clock::system(), [] { return true; }};
    RunningAppsMonitor monitor{
        windows, catalog, processes, animator, QCoreApplication::applicationPid(), [this] {
            QStringList paths;
            for (const DockItem& item : store.items()) {
                if (const DockItem::Kind::App* app = item.kind.asApp())
                    paths.append(app->path);
            }
            return paths;
        }};
    AppLauncher launcher{opener, catalog, monitor, animator, platform::Clock::system()};
};

TEST_F(KeptLauncherIntegrationTest, TheKeptCopyIsTheOneTileOfTheTerminalItStarts)
{
    // Both launchers are installed; without the copy kept, xterm's window would go to the system's.
    ASSERT_TRUE(catalog.waitForIndex(20000));
    ASSERT_TRUE(catalog.entryForPath(s_system));
    ASSERT_EQ(catalog.winningPath(s_copy), s_copy);
    store.setAppPathNormalizer([](const QString& path) { return path; });
    store.setItems({DockItem::make(DockItem::Kind::app(s_copy)), DockItem::make(DockItem::Kind::trash())});
    ASSERT_TRUE(store.settings().showRunningApps);
    monitor.refresh();

    // Room for a second app tile and the separator, which must never come.
    test::LaunchingDock dock(store, monitor, animator, launcher, catalog, store.entries({s_copy, s_system}));
    ASSERT_TRUE(dock.show());
    const DockView& view = dock.view;
    const DockEntry tile = view.shownEntries().first();
    const QRect mark = dock.markFrame(tile);
    const QImage idle = dock.picture(mark);

    ASSERT_TRUE(dock.click(tile));
    ASSERT_TRUE(waitUntil([&] { return !monitor.regularAppPaths().isEmpty(); }, 10000))
        << "xterm never showed a window";
    EXPECT_EQ(monitor.regularAppPaths(), QStringList{s_copy});
    EXPECT_FALSE(monitor.runningApplicationForPath(s_system));
    // One tile, with its running mark.
    EXPECT_TRUE(waitUntil([&] { return dock.picture(mark) != idle; }));
    EXPECT_EQ(appTiles(view), 1);
    EXPECT_EQ(view.shownEntries().size(), 2); // the copy and the Trash, no separator
    // The previews find the terminal's window under the kept tile.
    const auto terminal = monitor.runningApplicationForPath(s_copy);
    ASSERT_TRUE(terminal);
    ASSERT_EQ(terminal->windows().size(), 1);
    dock.view.grab().save(QCoreApplication::applicationDirPath() +
                          QStringLiteral("/dock-kept-copy-running.png"));

    // With another window over it, a second click brings that terminal forward and starts no
    // other.
    const std::uint32_t window = terminal->windows().front();
    start(QStringLiteral("xlogo"), {QStringLiteral("-geometry"), QStringLiteral("80x80+0+0")});
    const auto onTop = [&](std::uint32_t id) {
        const QList<std::uint32_t> stack = windows.stackingOrder();
        return !stack.isEmpty() && stack.constLast() == id;
    };
    const auto logoOnTop = [&] {
        for (const platform::WindowInfo& each : windows.windows()) {
            if (each.wmClass == QStringLiteral("XLogo"))
                return onTop(each.id);
        }
        return false;
    };
    ASSERT_TRUE(waitUntil(logoOnTop));
    ASSERT_TRUE(dock.click(tile));
    EXPECT_TRUE(waitUntil([&] { return onTop(window); }));
    // Nothing can prove that no process will ever come; give a second one time to show up.
    waitUntil([] { return false; }, 1000);
    EXPECT_EQ(monitor.runningApplicationForPath(s_copy)->windows().size(), 1);
    EXPECT_EQ(appTiles(view), 1);
}

} // namespace
