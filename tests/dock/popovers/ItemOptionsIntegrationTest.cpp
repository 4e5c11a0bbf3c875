/*
 * Drives the dock's item options popover on a real X server, clicking with xdotool, and checks
 * that what its rows do reaches the DockStore, the defaults file on disk, the DockActivity popover
 * count and running programs. The fixture builds a store over a fresh config folder. showDock then
 * builds a DockView, its DockEntryView tile painter and a DockEntryController, whose popover
 * factory comes from ItemOptionsView with the store, defaults, icons, file panels and monitor.
 * openOptions right-clicks a tile and returns the popover's content. Menus and file dialogs run
 * loops of their own, so timers look into them from inside.
 */
#include "animation/AnimationDriver.h"
#include "dock/icons/IconCache.h"
#include "dock/panel/DockActivity.h"
#include "dock/panel/DockPointer.h"
#include "dock/panel/PopoverWindow.h"
#include "dock/popovers/ItemOptionsView.h"
#include "dock/popovers/OptionRow.h"
#include "dock/view/DockEntryController.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/DockView.h"
#include "model/DockGeometry.h"
#include "model/DockStore.h"
#include "platform/files/Defaults.h"
#include "platform/linux/gio/GioAppCatalog.h"
#include "platform/linux/kernel/ProcProcessTable.h"
#include "platform/linux/qt/QtFilePanels.h"
#include "platform/linux/x11/XcbWindowSystem.h"
#include "system/LaunchAnimator.h"
#include "system/RunningAppsMonitor.h"

#include "QtGTestPrinters.h"
#include "system/RealAppsFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace orvik;
using orvik::test::waitUntil;

namespace {

// The dock of one store on a real X server with a window manager, its tiles' options popover
// driven by the pointer through xdotool.
class ItemOptionsIntegrationTest : public test::RealAppsFixture {
protected:
    void SetUp() override
    {
        RealAppsFixture::SetUp();
        // When the base fixture skips the test nothing else is set up, and TearDown then resets
        // pointers that are already empty.
        if (IsSkipped())
            return;
        // The open popover count is read through static calls and lives across tests, so it is
        // reset here and again in TearDown to keep one test's count out of the next.
        DockActivity::reset();
        // The folder item must point at a directory that exists, so one is made inside the test's
        // config folder.
        folder = config.path() + QStringLiteral("/Stack");
        QDir().mkpath(folder);
        store = std::make_unique<DockStore>(storeServices());
        store->setAppPathNormalizer([](const QString& path) { return path; });
        iconSources.catalog = &catalog;
    }

    void TearDown() override
    {
        // Torn down in reverse of how showDock builds them: the controller was given references to
        // the view, its tiles and the store, and the view was given the store.
        controller.reset();
        view.reset();
        store.reset();
        DockActivity::reset();
        RealAppsFixture::TearDown();
    }

    void showDock(const QList<DockItem>& items, platform::FilePanels& filePanels)
    {
        // Items go in before the view exists, so the view is built over the full list.
        store->setItems(items);
        view = std::make_unique<DockView>(*store, &monitor, false, pointer, driver);
        view->setWindowFlag(Qt::FramelessWindowHint);
        DockEntryView::Sources sources;
        sources.icons = &icons;
        auto painter = std::make_unique<DockEntryView>(sources, driver);
        // The painter's ownership moves into the view on the next line, but the object stays where
        // it is, so this reference stays valid for the controller.
        DockEntryView& tiles = *painter;
        view->setTilePainter(std::move(painter));
        controller = std::make_unique<DockEntryController>(*view, tiles, *store, animator, TileActions{});
        ItemOptionsServices services;
        services.store = store.get();
        services.defaults = &defaults;
        services.icons = &icons;
        services.filePanels = &filePanels;
        services.running = &monitor;
        controller->setPopoverFactory(ItemOptionsView::popoverFactory(services));
        // The window takes the size that the entries and settings call for, rounded up so a
        // fractional size such as 412.3 gives 413 and nothing is clipped.
        const QSizeF size = DockGeometry::windowSize(store->entries({}), store->settings(), false);
        view->resize(qCeil(size.width()), qCeil(size.height()));
        // A fixed place keeps the window away from the point (20, 20) that the tests click to
        // close popovers.
        view->move(150, 500);
        view->show();
        // Tile frames are mapped to screen points only once the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    static bool click(const QPoint& global, int button = 1)
    {
        // Moves the pointer and clicks in one xdotool call. This is true only when xdotool exits
        // with 0. Button 1 is the left button and 3 the right.
        return QProcess::execute(QStringLiteral("xdotool"),
                                 {QStringLiteral("mousemove"), QString::number(global.x()),
                                  QString::number(global.y()), QStringLiteral("click"),
                                  QString::number(button)}) == 0;
    }
    static QPoint centreOf(const QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

    // Right-clicks the item's tile and waits for its options on screen.
    ItemOptionsView* openOptions(QUuid itemID)
    {
        for (const DockEntry& entry : view->shownEntries()) {
            if (entry.itemID != itemID)
                continue;
            const QRectF frame = *view->presentedFrame(entry.id);
            // Button 3, the right button, opens the tile's options.
            if (!click(view->mapToGlobal(frame.center().toPoint()), 3))
                return nullptr;
            // Gives nullptr when the click fails or no visible popover appears, and the callers
            // assert on that.
            if (!waitUntil([&] { return controller->popover() && controller->popover()->isVisible(); }))
                return nullptr;
            QTest::qWait(100); // mapped and placed by the X server
            // Null when the popover's content is not an ItemOptionsView.
            return qobject_cast<ItemOptionsView*>(controller->popover()->content());
        }
        // No shown entry belongs to that item.
        return nullptr;
    }

    void screenshot(const QString& name)
    {
        ASSERT_TRUE(controller->popover());
        // Saved next to the test binary as popover-<name>.png.
        controller->popover()->grab().save(QCoreApplication::applicationDirPath() +
                                           QStringLiteral("/popover-") + name + QStringLiteral(".png"));
    }

    // What the defaults file holds for the items, read afresh from disk.
    QByteArray storedItems()
    {
        // Pending writes are flushed first, and a second Defaults over the same path then reads
        // the file as it now is on disk, not the values held in memory.
        defaults.flush();
        platform::Defaults reread(config.path());
        return reread.data(DockStore::itemsKey);
    }

    platform::XcbWindowSystem windows;
    platform::GioAppCatalog catalog;
    platform::ProcProcessTable processes;
    LaunchAnimator animator{platform::Clock::system(), [] { return true; }};
    RunningAppsMonitor monitor{windows, catalog, processes, animator, QCoreApplication::applicationPid()};

    IconCache::Sources iconSources;
    IconCache icons{iconSources};
    AnimationDriver driver{platform::Clock::system()};
    DockPointer pointer;
    QString folder;
    std::unique_ptr<DockStore> store;
    std::unique_ptr<DockView> view;
    std::unique_ptr<DockEntryController> controller;
};

} // namespace

TEST_F(ItemOptionsIntegrationTest, RowsPickedWithThePointerReachTheStoredDock)
{
    const DockItem spacer = DockItem::make(DockItem::Kind::spacer(30));
    const DockItem separator = DockItem::make(DockItem::Kind::separator());
    const DockItem clock = DockItem::make(DockItem::Kind::widget(WidgetKind::clock));
    const DockItem stack = DockItem::make(DockItem::Kind::folder(folder, StackSort::name));
    const DockItem trash = DockItem::make(DockItem::Kind::trash());
    // Fake file panels here, so no real dialog can open.
    showDock({spacer, separator, clock, stack, trash}, storeFakes.panels);

    // Screenshots of each kind's popover; a click outside closes each.
    for (const auto& [item, name] : {std::pair{spacer, "spacer"}, std::pair{clock, "widget"},
                                     std::pair{stack, "folder"}, std::pair{trash, "trash"}}) {
        ASSERT_TRUE(openOptions(item.id)) << name;
        EXPECT_EQ(DockActivity::openPopoverCount(), 1);
        screenshot(QString::fromLatin1(name));
        // (20, 20) lies outside the dock's window, so the click closes the popover.
        ASSERT_TRUE(click(QPoint(20, 20)));
        ASSERT_TRUE(waitUntil([&] { return !controller->popover(); })) << name;
        EXPECT_EQ(DockActivity::openPopoverCount(), 0);
    }

    // The Add menu: a spacer, with the popover left open. The menu runs a loop of its own, so
    // its item is picked from a timer inside that loop.
    ItemOptionsView* options = openOptions(separator.id);
    ASSERT_TRUE(options);
    auto* add = options->findChild<QToolButton*>(QStringLiteral("ItemOptionsView.add"));
    QMenu* menu = add->menu();
    bool picked = false;
    // Polls every 100 ms while the menu's own loop runs. picked makes sure the Spacer action is
    // grabbed and clicked only once.
    QTimer probe;
    probe.setInterval(100);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (picked || !menu->isVisible())
            return;
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("Spacer")) {
                picked = true;
                menu->grab().save(QCoreApplication::applicationDirPath() +
                                  QStringLiteral("/popover-add-menu.png"));
                click(menu->mapToGlobal(menu->actionGeometry(action).center()));
            }
        }
    });
    probe.start();
    ASSERT_TRUE(click(centreOf(add)));
    // Five items plus the added spacer.
    ASSERT_TRUE(waitUntil([&] { return store->items().size() == 6; }));
    EXPECT_TRUE(controller->popover() && controller->popover()->isVisible());
    EXPECT_EQ(DockActivity::openPopoverCount(), 1);
    // The stored bytes must name a spacer twice: the first one and the one just added.
    EXPECT_EQ(storedItems().count("\"spacer\""), 2);

    // The dock's edge.
    ASSERT_TRUE(click(
        centreOf(options->findChild<QAbstractButton*>(QStringLiteral("ItemOptionsView.position.Right")))));
    ASSERT_TRUE(waitUntil([&] { return store->settings().position == DockPosition::right; }));
    defaults.flush();
    // Checks the new edge on disk, not only in memory.
    EXPECT_TRUE(
        platform::Defaults(config.path()).data(DockStore::settingsKey).contains("\"position\":\"right\""));
    // The popover follows its tile to the dock's new side, still counted once.
    ASSERT_TRUE(waitUntil([&] {
        // The popover's arrow moves to its leading edge once it follows the tile to the right-hand
        // dock.
        return controller->popover() &&
               controller->popover()->currentArrowEdge() == PopoverWindow::ArrowEdge::leading;
    })) << "the popover stayed where the dock was";
    EXPECT_EQ(DockActivity::openPopoverCount(), 1);
    QTest::qWait(100);
    screenshot(QStringLiteral("dock-moved-right"));

    // The separator's remove row: the popover goes and so does the separator, on disk too.
    ASSERT_TRUE(click(centreOf(options->row(QStringLiteral("Remove from Dock")))));
    // Six items less the separator.
    ASSERT_TRUE(waitUntil([&] { return !controller->popover() && store->items().size() == 5; }));
    EXPECT_EQ(DockActivity::openPopoverCount(), 0);
    EXPECT_FALSE(storedItems().contains("\"separator\""));
}

TEST_F(ItemOptionsIntegrationTest, AddFolderRunsTheFilePanelWhileThePopoverStaysCounted)
{
    // Real file panels, so an actual QFileDialog opens.
    platform::QtFilePanels realPanels;
    const DockItem trash = DockItem::make(DockItem::Kind::trash());
    showDock({trash}, realPanels);
    ItemOptionsView* options = openOptions(trash.id);
    ASSERT_TRUE(options);
    // A QPointer turns null if the popover is destroyed, so the later assert shows it survived the
    // dialog.
    QPointer<PopoverWindow> popover = controller->popover();

    // The panel runs its own loop: look at it from inside, then cancel it with the keyboard.
    bool panelShown = false;
    int countDuringPanel = -1;
    bool multipleFolders = false;
    QTimer probe;
    probe.setInterval(100);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // While the dialog's loop runs, it is the active modal widget.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // panelShown keeps the checks from running a second time.
        if (!dialog || !dialog->isVisible() || panelShown)
            return;
        panelShown = true;
        countDuringPanel = DockActivity::openPopoverCount();
        // Several folders can be chosen at once.
        auto* files = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        multipleFolders = files && files->selectionMode() == QAbstractItemView::ExtendedSelection;
        dialog->grab().save(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/popover-add-folder-panel.png"));
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        // If the Escape key goes to another window, the dialog is rejected after 3 s. The dialog
        // is the context, so the timer is dropped if the dialog is already gone.
        QTimer::singleShot(3000, dialog, [dialog] { dialog->reject(); }); // the key went elsewhere
    });
    probe.start();
    // Started from the event loop, because triggerAddMenu blocks in the dialog's loop and would
    // otherwise keep the waits below from ever starting.
    QTimer::singleShot(0, options, [options] { options->triggerAddMenu(QStringLiteral("Folder…")); });
    ASSERT_TRUE(waitUntil([&] { return panelShown; }, 10000));
    // The dialog has closed once no modal widget is active.
    ASSERT_TRUE(waitUntil([&] { return !QApplication::activeModalWidget(); }, 10000));
    probe.stop();
    QTest::qWait(200);

    EXPECT_EQ(countDuringPanel, 1);
    EXPECT_TRUE(multipleFolders);
    // Cancelling adds nothing.
    EXPECT_EQ(store->items().size(), 1);
    // Back on screen, and counted once all along.
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(DockActivity::openPopoverCount(), 1);
    popover->close();
    // Closing the popover brings the count back to zero.
    ASSERT_TRUE(waitUntil([&] { return DockActivity::openPopoverCount() == 0; }));
}

TEST_F(ItemOptionsIntegrationTest, HideAndQuitARunningTerminal)
{
    const DockItem terminal = DockItem::make(DockItem::Kind::app(xterm()));
    showDock({terminal, DockItem::make(DockItem::Kind::trash())}, storeFakes.panels);
    // The test needs the terminal as a running program, not just a pinned item.
    QProcess& process = start(QStringLiteral("xterm"));
    ASSERT_TRUE(waitUntil([&] { return monitor.regularAppPaths().contains(xterm()); }, 10000))
        << "xterm never showed a window";
    // Scans the current window list afresh on each call, so every check sees the present state. It
    // returns nullopt when no XTerm window exists.
    const auto terminalWindow = [&]() -> std::optional<platform::WindowInfo> {
        for (const platform::WindowInfo& window : windows.windows()) {
            if (window.wmClass == QStringLiteral("XTerm"))
                return window;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(terminalWindow());
    // The window must start visible for the Hide check to mean anything.
    EXPECT_FALSE(terminalWindow()->hidden);

    ItemOptionsView* options = openOptions(terminal.id);
    ASSERT_TRUE(options);
    ASSERT_TRUE(waitUntil([&] { return options->row(QStringLiteral("Hide"))->isVisible(); }));
    screenshot(QStringLiteral("app"));
    ASSERT_TRUE(click(centreOf(options->row(QStringLiteral("Hide")))));
    ASSERT_TRUE(waitUntil([&] { return terminalWindow() && terminalWindow()->hidden; }, 10000))
        << "the terminal was not minimised";
    // Picking a row closes the popover.
    EXPECT_EQ(DockActivity::openPopoverCount(), 0);

    options = openOptions(terminal.id);
    ASSERT_TRUE(options);
    // The Quit row must still show while the terminal is minimised.
    ASSERT_TRUE(waitUntil([&] { return options->row(QStringLiteral("Quit"))->isVisible(); }))
        << "the minimised terminal no longer counts as running";
    ASSERT_TRUE(click(centreOf(options->row(QStringLiteral("Quit")))));
    // The popover closes only when the row was really clicked.
    EXPECT_TRUE(waitUntil([&] { return !controller->popover(); })) << "the row was not clicked";
    // The action runs on a later turn of the event loop, so the wait keeps the loop running.
    EXPECT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, 10000))
        << "the terminal did not quit";
    // The monitor stops listing the terminal once it has quit.
    EXPECT_TRUE(waitUntil([&] { return !monitor.regularAppPaths().contains(xterm()); }));
    // The pinned tile stays, now without Hide and Quit.
    EXPECT_EQ(store->items().size(), 2);
}
