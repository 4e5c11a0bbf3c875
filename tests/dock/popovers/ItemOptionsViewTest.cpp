/*
 * Tests the options content shown in a dock tile's popover. It checks which rows each item kind
 * and state shows, and that clicking a row closes the popover first and acts on a later event-loop
 * turn. It also checks that the controls write to the store and follow it, and that the
 * open-popover count stays exact however the popover ends. The fixture builds fake windows,
 * catalog, processes, sounds and notifications and wires them into an ItemOptionsServices whose
 * callbacks append lines to a log. It holds the one view it creates, so each new optionsFor call
 * replaces the last. The popover fixture adds an offscreen dock and an entry controller whose
 * popover factory uses the same services.
 */
#include "dock/popovers/ItemOptionsView.h"

#include "animation/AnimationDriver.h"
#include "dock/icons/CustomIcons.h"
#include "dock/icons/IconCache.h"
#include "dock/look/SliderRow.h"
#include "dock/panel/DockActivity.h"
#include "dock/panel/DockPointer.h"
#include "dock/panel/PopoverWindow.h"
#include "dock/popovers/ItemSizeEditor.h"
#include "dock/popovers/OptionRow.h"
#include "dock/view/DockEntryController.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/DockView.h"
#include "model/DockGeometry.h"
#include "system/LaunchAnimator.h"
#include "system/RunningAppsMonitor.h"
#include "widgets/PomodoroTimer.h"
#include "widgets/ShelfStore.h"

#include "FakeAppCatalog.h"
#include "FakeNotifications.h"
#include "FakeProcessTable.h"
#include "FakeSounds.h"
#include "FakeWindowSystem.h"
#include "QtGTestPrinters.h"
#include "StoreFixture.h"
#include "dock/view/OffscreenDock.h"
#include "XTestClient.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace orvik {
namespace {

using Case = DockEntry::Content::Case;

// Each test gets fresh fakes and a running-apps monitor, shelf and timer built on them; the view
// under test lives in m_view until it is replaced or TearDown runs.
class ItemOptionsViewTest : public test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // DockActivity is reset through a static call, so its open-popover count is shared process
        // state; resetting here keeps counts from an earlier test out of this one.
        DockActivity::reset();
        // Registers XTerm in the fake catalog so pathOf returns the app path that app items and
        // the running-app lookup use.
        catalog.add(QStringLiteral("xterm.desktop"), QStringLiteral("XTerm"), QStringLiteral("XTerm"));
        xterm = catalog.pathOf(QStringLiteral("xterm.desktop"));
        editor = catalog.pathOf(QStringLiteral("editor.desktop"));
        // The folder's last path component, Stack, is what folder tiles are titled and what the
        // log callbacks print for it, so the directory is created before any folder item points at
        // it.
        folder = homePath() + QStringLiteral("/Stack");
        QDir().mkpath(folder);
        // Starts with no items, so the only tiles are those a test adds.
        store().setItems({});
        running = std::make_unique<RunningAppsMonitor>(windows, catalog, processes, animator, 1);
        shelf = std::make_unique<ShelfStore>(defaults(), sounds);
        pomodoro = std::make_unique<PomodoroTimer>(clock, sounds, notifications,
                                                   [] { return PomodoroTimer::Lengths{}; });
    }

    void TearDown() override
    {
        // The view holds services with raw pointers to the timer, shelf and monitor, so it is
        // destroyed before them, and DockActivity is reset again before the store goes.
        m_view.reset();
        pomodoro.reset();
        shelf.reset();
        running.reset();
        DockActivity::reset();
        StoreFixture::TearDown();
    }

    // Builds a fresh services value on each call; the pointers borrow fixture members, and every
    // callback writes one readable line to log with the path cut to its file name, so opening the
    // folder logs "open Stack".
    ItemOptionsServices services()
    {
        ItemOptionsServices s;
        s.store = &store();
        s.defaults = &defaults();
        s.icons = &icons;
        s.filePanels = &panels;
        s.running = running.get();
        s.shelf = shelf.get();
        s.pomodoro = pomodoro.get();
        s.launch = [this](const QString& path) {
            log << QStringLiteral("launch ") + QFileInfo(path).fileName();
        };
        // title(kind) is the widget's display name, so the clock's row logs "widget Clock".
        s.performWidgetAction = [this](WidgetKind kind) { log << QStringLiteral("widget ") + title(kind); };
        s.reveal = [this](const QString& path) {
            log << QStringLiteral("reveal ") + QFileInfo(path).fileName();
        };
        s.openFolder = [this](const QString& path) {
            log << QStringLiteral("open ") + QFileInfo(path).fileName();
        };
        s.openTrash = [this] { log << QStringLiteral("openTrash"); };
        s.emptyTrash = [this] { log << QStringLiteral("emptyTrash"); };
        return s;
    }

    // Adds the item and shows the options of its tile.
    ItemOptionsView& optionsFor(const DockItem::Kind& kind)
    {
        // The new item gets its own id, which entryOf then uses to find the tile; optionsFor
        // appends, so tests wanting a single tile clear the items first.
        DockItem item = DockItem::make(kind);
        store().mutateItems([&](QList<DockItem>& items) { items.append(item); });
        return optionsForEntry(entryOf(item.id));
    }
    ItemOptionsView& optionsForEntry(const DockEntry& entry)
    {
        // Replaces any earlier view, so a reference returned by an earlier call no longer refers
        // to a live view; the close callback only counts, letting tests tell whether a row asked
        // the popover to close.
        m_view = std::make_unique<ItemOptionsView>(entry, services(), [this] { ++closes; });
        return *m_view;
    }
    DockEntry entryOf(QUuid id)
    {
        // Entries are built from the store plus the running apps' paths, the same way the dock
        // lists tiles, so pinned and running-only tiles both appear.
        for (const DockEntry& entry : store().entries(running->regularAppPaths())) {
            if (entry.itemID == id)
                return entry;
        }
        // A non-fatal failure: the test keeps going with an empty entry, but it is marked failed.
        ADD_FAILURE() << "no tile for the item";
        return {};
    }

    // Only visible rows, in their order, so hidden rows such as Hide and Quit for an app that is
    // not running are left out.
    static QStringList titles(const ItemOptionsView& view)
    {
        QStringList list;
        for (const OptionRow* row : view.visibleRows())
            list << row->text();
        return list;
    }

    // One normal window titled XTerm; the tests treat this as XTerm having started.
    void startXterm() { windows.setWindows({test::normalWindow(0x200001, 4242, QStringLiteral("XTerm"))}); }

    test::FakeWindowSystem windows;
    test::FakeAppCatalog catalog;
    test::FakeProcessTable processes;
    test::FakeSounds sounds;
    test::FakeNotifications notifications;
    // The animator's second argument always returns true here.
    LaunchAnimator animator{clock, [] { return true; }};
    IconCache icons{IconCache::Sources{}};
    std::unique_ptr<RunningAppsMonitor> running;
    std::unique_ptr<ShelfStore> shelf;
    std::unique_ptr<PomodoroTimer> pomodoro;
    QString xterm, editor, folder;
    QStringList log;
    // Counts calls to the close callback given to each view.
    int closes = 0;

private:
    std::unique_ptr<ItemOptionsView> m_view;
};

TEST_F(ItemOptionsViewTest, AnAppsRowsFollowWhetherItIsPinnedRunningAndCustomised)
{
    // Pinned, not running, no custom icon.
    ItemOptionsView& pinned = optionsFor(DockItem::Kind::app(xterm));
    // Pinned, not running and with no custom icon gives four rows; app-specific rows are added as
    // state changes.
    EXPECT_EQ(titles(pinned),
              (QStringList{"Open", "Show in Files", "Remove from Dock", "Choose Custom Icon…"}));
    // Removing a pinned app is not marked destructive, unlike every kind in the next test.
    EXPECT_FALSE(pinned.row(QStringLiteral("Remove from Dock"))->isDestructive());
    EXPECT_TRUE(pinned.findChild<ItemSizeEditor*>()->isVisibleTo(&pinned));
    EXPECT_FALSE(
        pinned.findChild<QWidget*>(QStringLiteral("ItemOptionsView.keepHint"))->isVisibleTo(&pinned));

    // The rows follow the state while shown: a custom icon, then the app starting.
    store().mutateCustomIcons(
        [&](QMap<QString, QString>& icons) { icons.insert(xterm, QStringLiteral("/x.png")); });
    // The rows change on the open view, with no reopening: Restore Original Icon follows the
    // stored custom icon, and Hide and Quit follow the running window.
    startXterm();
    EXPECT_EQ(titles(pinned), (QStringList{"Open", "Show in Files", "Remove from Dock", "Choose Custom Icon…",
                                           "Restore Original Icon", "Hide", "Quit"}));
    EXPECT_TRUE(pinned.row(QStringLiteral("Quit"))->isDestructive());

    // Running and not pinned: the hint instead of the size editor, and "Keep in Dock".
    store().setItems({});
    store().setCustomIcons({});
    std::optional<DockEntry> runningTile;
    for (const DockEntry& entry : store().entries(running->regularAppPaths())) {
        if (entry.content.asApp())
            runningTile = entry;
    }
    // A null item id is what makes the tile unpinned.
    ASSERT_TRUE(runningTile && !runningTile->itemID);
    ItemOptionsView& unpinned = optionsForEntry(*runningTile);
    EXPECT_EQ(titles(unpinned),
              (QStringList{"Open", "Show in Files", "Keep in Dock", "Choose Custom Icon…", "Hide", "Quit"}));
    // With no item there is no size editor; the keep hint is shown in its place.
    EXPECT_EQ(unpinned.findChild<ItemSizeEditor*>(), nullptr);
    auto* hint = unpinned.findChild<QWidget*>(QStringLiteral("ItemOptionsView.keepHint"));
    EXPECT_TRUE(hint->isVisibleTo(&unpinned));
    // Its button pins the app without closing the popover.
    QTest::mouseClick(unpinned.findChild<QPushButton*>(QStringLiteral("ItemOptionsView.keepButton")),
                      Qt::LeftButton);
    // The keep button added exactly one item with XTerm's path, and closes stays 0, so this
    // control acts at once rather than closing first.
    ASSERT_EQ(store().items().size(), 1);
    EXPECT_EQ(store().items().first().kind.asApp()->path, xterm);
    EXPECT_EQ(closes, 0);
}

TEST_F(ItemOptionsViewTest, EachOtherKindShowsItsOwnRows)
{
    // This local struct named Case hides the namespace-level alias Case inside the test body.
    struct Case {
        DockItem::Kind kind;
        QString title;
        QStringList rows;
        bool sizeEditor;
    };
    const QList<Case> cases = {
        {DockItem::Kind::widget(WidgetKind::pomodoro),
         "Pomodoro",
         {"Start", "Skip to Next Phase", "Reset", "Remove from Dock"},
         true},
        {DockItem::Kind::widget(WidgetKind::shelf), "File Shelf", {"Remove from Dock"}, true},
        {DockItem::Kind::widget(WidgetKind::clock), "Clock", {"Open Clock", "Remove from Dock"}, true},
        {DockItem::Kind::folder(folder, StackSort::name),
         "Stack",
         {"Open", "Show in Files", "Remove from Dock"},
         true},
        {DockItem::Kind::trash(), "Trash", {"Open Trash", "Empty Trash…", "Remove from Dock"}, true},
        {DockItem::Kind::spacer(20), "Spacer", {"Remove from Dock"}, false},
        {DockItem::Kind::separator(), "Separator", {"Remove from Dock"}, false},
    };
    for (const Case& c : cases) {
        // Cleared on each pass, so the item optionsFor appends is the only one and its tile is
        // found.
        store().setItems({});
        ItemOptionsView& view = optionsFor(c.kind);
        // Labels any failure below with the case's title.
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("ItemOptionsView.title"))->text(), c.title);
        EXPECT_EQ(titles(view), c.rows);
        // The width is only settled once the view sizes itself, as it does inside the popover; it
        // must then equal contentWidth for every kind.
        view.adjustSize(); // as the popover sizes itself around it
        EXPECT_EQ(view.width(), ItemOptionsView::contentWidth);
        EXPECT_EQ(view.findChild<ItemSizeEditor*>() != nullptr, c.sizeEditor);
        // For all these kinds, unlike a pinned app, the remove row is destructive.
        EXPECT_TRUE(view.row(QStringLiteral("Remove from Dock"))->isDestructive());
        // Only a folder has a sort row.
        EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("ItemOptionsView.sortRow")) != nullptr,
                  c.kind.asFolder() != nullptr);
    }
}

TEST_F(ItemOptionsViewTest, WidgetRowsFollowTheTimerAndTheShelf)
{
    ItemOptionsView& timer = optionsFor(DockItem::Kind::widget(WidgetKind::pomodoro));
    OptionRow* start = timer.row(QStringLiteral("Start"));
    // Starting the timer updates the same row object in place: its text becomes Pause and its
    // symbol pause.fill.
    pomodoro->toggle();
    EXPECT_EQ(start->text(), QStringLiteral("Pause"));
    EXPECT_EQ(start->symbol(), QStringLiteral("pause.fill"));

    // A second optionsFor replaces the timer's view; only the shelf view is used from here.
    ItemOptionsView& shelfOptions = optionsFor(DockItem::Kind::widget(WidgetKind::shelf));
    QList<QUrl> files;
    // Three files written under Shelf and added at once give the count in the row's title, "Clear
    // Shelf (3)".
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        files << QUrl::fromLocalFile(writeFile(QStringLiteral("Shelf/") + QLatin1String(name), "x"));
    shelf->add(files);
    EXPECT_EQ(titles(shelfOptions), (QStringList{"Clear Shelf (3)", "Remove from Dock"}));
    // The click asks to close at once, but clearing waits: the shelf still holds 3 until qWait(0)
    // and processEvents run the queued action.
    QTest::mouseClick(shelfOptions.row(QStringLiteral("Clear Shelf (3)")), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(shelf->items().size(), 3); // not before the popover has gone
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shelf->items().isEmpty());
}

TEST_F(ItemOptionsViewTest, ARowClosesThePopoverFirstAndActsOnTheNextTurn)
{
    // A widget pinned twice: its remove row takes only the one whose options are open.
    const DockItem first = DockItem::make(DockItem::Kind::widget(WidgetKind::clock));
    const DockItem second = DockItem::make(DockItem::Kind::widget(WidgetKind::clock));
    store().setItems({first, second});
    ItemOptionsView& view = optionsForEntry(entryOf(second.id));
    QTest::mouseClick(view.row(QStringLiteral("Remove from Dock")), Qt::LeftButton);
    // Closed now, still two items; the removal runs on a later turn, waited for up to 5000 ms.
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(store().items().size(), 2);
    test::waitUntil([&] { return store().items().size() == 1; }, 5000);
    ASSERT_EQ(store().items().size(), 1);
    EXPECT_EQ(store().items().first().id, first.id);

    // An app pinned twice: its own remove row takes both, by path.
    store().setItems(
        {DockItem::make(DockItem::Kind::app(xterm)), DockItem::make(DockItem::Kind::app(xterm))});
    ItemOptionsView& app = optionsForEntry(entryOf(store().items().first().id));
    QTest::mouseClick(app.row(QStringLiteral("Remove from Dock")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return store().items().isEmpty(); }, 5000));

    // The other rows reach their services with the tile's path or kind.
    store().setItems({});
    ItemOptionsView& folderOptions = optionsFor(DockItem::Kind::folder(folder, StackSort::dateAdded));
    QTest::mouseClick(folderOptions.row(QStringLiteral("Open")), Qt::LeftButton);
    QTest::mouseClick(folderOptions.row(QStringLiteral("Show in Files")), Qt::LeftButton);
    ItemOptionsView& clock = optionsFor(DockItem::Kind::widget(WidgetKind::clock));
    QTest::mouseClick(clock.row(QStringLiteral("Open Clock")), Qt::LeftButton);
    ItemOptionsView& trash = optionsFor(DockItem::Kind::trash());
    QTest::mouseClick(trash.row(QStringLiteral("Open Trash")), Qt::LeftButton);
    QTest::mouseClick(trash.row(QStringLiteral("Empty Trash…")), Qt::LeftButton);
    // The five actions are queued, so the test waits for all five lines; the expected list keeps
    // the order of the clicks.
    test::waitUntil([&] { return log.size() == 5; }, 5000);
    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(log, (QStringList{"open Stack", "reveal Stack", "widget Clock", "openTrash", "emptyTrash"}));
}

TEST_F(ItemOptionsViewTest, HideAndQuitGoThroughTheRunningAppsWindows)
{
    startXterm();
    ItemOptionsView& view = optionsFor(DockItem::Kind::app(xterm));
    // Hide minimises the app's window through the fake window system, and Quit closes it, each
    // after the click returns.
    QTest::mouseClick(view.row(QStringLiteral("Hide")), Qt::LeftButton);
    test::waitUntil([&] { return windows.minimized == (QList<std::uint32_t>{0x200001}); }, 5000);
    ASSERT_EQ(windows.minimized, (QList<std::uint32_t>{0x200001}));
    QTest::mouseClick(view.row(QStringLiteral("Quit")), Qt::LeftButton);
    test::waitUntil([&] { return windows.closed == (QList<std::uint32_t>{0x200001}); }, 5000);
    ASSERT_EQ(windows.closed, (QList<std::uint32_t>{0x200001}));

    // Gone by the time the action runs: nothing happens.
    QTest::mouseClick(view.row(QStringLiteral("Quit")), Qt::LeftButton);
    windows.setWindows({});
    QTest::qWait(20);
    EXPECT_EQ(windows.closed.size(), 1);
}

TEST_F(ItemOptionsViewTest, CustomIconIsChosenAfterThePopoverClosed)
{
    ItemOptionsView& view = optionsFor(DockItem::Kind::app(xterm));
    const QString image = writeFile(QStringLiteral("Pictures/icon.png"));
    QImage(8, 8, QImage::Format_ARGB32).save(image);
    // The fake panel is scripted to answer the next open request with this image.
    panels.scriptOpen({QUrl::fromLocalFile(image)});
    QTest::mouseClick(view.row(QStringLiteral("Choose Custom Icon…")), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    // Right after the click the popover has closed but no panel request has been made; the panel
    // opens only on a later turn.
    EXPECT_TRUE(panels.openRequests().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return store().customIcons().contains(xterm); }, 5000));
    const auto& request = panels.openRequests().first();
    EXPECT_EQ(request.prompt, QStringLiteral("Use as Icon"));
    EXPECT_FALSE(request.allowsMultiple);
    EXPECT_FALSE(request.choosesDirectories);
    // The panel offers the formats CustomIcons lists.
    EXPECT_EQ(request.nameFilters, CustomIcons::nameFilters()) << "the formats the dock draws";
    // Once the icon is stored, the still-existing view shows the restore row.
    EXPECT_TRUE(view.row(QStringLiteral("Restore Original Icon"))->isVisibleTo(&view));
}

TEST_F(ItemOptionsViewTest, AddMenuAddsAtOnceAndOffersTheTrashOnlyWhileThereIsNone)
{
    ItemOptionsView& view = optionsFor(DockItem::Kind::separator());
    // The add menu lists the fixed entries, a "-" separator, then one entry per widget kind in
    // allCases order with " Widget" appended, so index 5 is the first widget, Clock.
    QStringList expected{"Spacer", "Separator", "Folder…", "Trash", "-"};
    for (const WidgetKind kind : allCases<WidgetKind>())
        expected << title(kind) + QStringLiteral(" Widget");
    EXPECT_EQ(view.addMenuTitles(), expected);
    EXPECT_EQ(expected.at(5), QStringLiteral("Clock Widget"));

    // Adding the trash is immediate, and the Trash entry leaves the menu because the store now has
    // one.
    view.triggerAddMenu(QStringLiteral("Trash"));
    EXPECT_TRUE(store().hasTrash());
    EXPECT_FALSE(view.addMenuTitles().contains(QStringLiteral("Trash")));
    view.triggerAddMenu(QStringLiteral("Spacer"));
    view.triggerAddMenu(QStringLiteral("Clock Widget"));
    // The clock widget may be added twice.
    view.triggerAddMenu(QStringLiteral("Clock Widget"));

    // Folders: several at once; a cancelled panel changes nothing.
    const QString projects = homePath() + QStringLiteral("/Projects");
    QDir().mkpath(projects);
    // Nothing scripted, so this first panel comes back empty and adds nothing; the next one is
    // scripted with two directories.
    view.triggerAddMenu(QStringLiteral("Folder…"));
    panels.scriptOpen({QUrl::fromLocalFile(folder + u'/'), QUrl::fromLocalFile(projects + u'/')});
    view.triggerAddMenu(QStringLiteral("Folder…"));
    // Both panel requests are made, and both prompt for several directories.
    ASSERT_EQ(panels.openRequests().size(), 2);
    EXPECT_EQ(panels.openRequests().first().prompt, QStringLiteral("Add to Dock"));
    EXPECT_TRUE(panels.openRequests().first().choosesDirectories);
    EXPECT_TRUE(panels.openRequests().first().allowsMultiple);

    QStringList kinds;
    for (const DockItem& item : store().items())
        kinds << caseName(item.kind.which());
    // The expected order puts the two folders right after the separator, ahead of the trash,
    // spacer and widgets added earlier; none of these entries closed the popover.
    EXPECT_EQ(kinds, (QStringList{"separator", "folder", "folder", "trash", "spacer", "widget", "widget"}));
    EXPECT_EQ(closes, 0);
}

TEST_F(ItemOptionsViewTest, ControlsWriteTheStoreAndFollowItWithoutWritingBack)
{
    // A width of 27.9 is shown as "27 pt", not rounded up.
    DockItem spacer = DockItem::make(DockItem::Kind::spacer(27.9));
    store().setItems({spacer});
    ItemOptionsView& view = optionsForEntry(entryOf(spacer.id));
    auto* width = view.findChild<SliderRow*>(QStringLiteral("ItemOptionsView.spacerWidth"));
    ASSERT_TRUE(width);
    EXPECT_EQ(width->valueText(), QStringLiteral("27 pt"));
    // The slider's ends write widths of 160 and 4.
    width->slider()->setValue(width->slider()->maximum());
    EXPECT_EQ(store().items().first().kind.asSpacer()->width, 160);
    width->slider()->setValue(width->slider()->minimum());
    EXPECT_EQ(store().items().first().kind.asSpacer()->width, 4);

    // A width beyond the slider's range, set elsewhere, is shown and kept.
    takeSaves();
    // 200 lies beyond the slider's maximum of 160; the text shows it and the stored value is not
    // clamped, so the only save is the mutation's own.
    store().mutateItems([](QList<DockItem>& items) { items[0].kind = DockItem::Kind::spacer(200); });
    EXPECT_EQ(width->valueText(), QStringLiteral("200 pt"));
    EXPECT_EQ(store().items().first().kind.asSpacer()->width, 200);
    EXPECT_EQ(takeSaves(), 1);

    // The dock's edge and auto-hide.
    QTest::mouseClick(view.findChild<QAbstractButton*>(QStringLiteral("ItemOptionsView.position.Left")),
                      Qt::LeftButton);
    EXPECT_EQ(store().settings().position, DockPosition::left);
    QTest::mouseClick(view.findChild<QCheckBox*>(QStringLiteral("ItemOptionsView.autoHide")), Qt::LeftButton);
    EXPECT_TRUE(store().settings().autoHide);
    takeSaves();
    // Changed from outside: one save from the mutation, and the controls update to Right and
    // unchecked without writing back.
    store().mutateSettings([](DockSettings& settings) {
        settings.position = DockPosition::right;
        settings.autoHide = false;
    });
    EXPECT_EQ(takeSaves(), 1);
    EXPECT_TRUE(
        view.findChild<QAbstractButton*>(QStringLiteral("ItemOptionsView.position.Right"))->isChecked());
    EXPECT_FALSE(view.findChild<QCheckBox*>(QStringLiteral("ItemOptionsView.autoHide"))->isChecked());
    EXPECT_EQ(closes, 0);

    // A folder's sort.
    store().setItems({});
    ItemOptionsView& folderOptions = optionsFor(DockItem::Kind::folder(folder, StackSort::name));
    auto* sort = folderOptions.findChild<QComboBox*>(QStringLiteral("ItemOptionsView.sortPicker"));
    EXPECT_EQ(sort->currentText(), QStringLiteral("Name"));
    EXPECT_EQ(sort->width(), 140);
    // Emits activated directly, as a user picking index 2 would; index 2 maps to StackSort::kind.
    sort->activated(2);
    EXPECT_EQ(store().items().first().kind.asFolder()->sort, StackSort::kind);
}

TEST(OptionRowLook, ColoursFollowHoverAndDestructiveness)
{
    // Checks the colours for several combinations of the two flags: white text for one, 0.85 alpha
    // for the plain text, a clear background at rest and backgrounds of 0.08 and 0.15 alpha, and
    // full red for the other text case.
    EXPECT_EQ(OptionRow::foreground(false, true), QColor(Qt::white));
    EXPECT_NEAR(OptionRow::foreground(false, false).alphaF(), 0.85, 0.01);
    EXPECT_EQ(OptionRow::background(false, false).alpha(), 0);
    EXPECT_NEAR(OptionRow::background(false, true).alphaF(), 0.08, 0.01);
    EXPECT_NEAR(OptionRow::background(true, true).alphaF(), 0.15, 0.01);
    EXPECT_EQ(OptionRow::foreground(true, false).red(), 255);

    OptionRow row(QStringLiteral("Open"), QStringLiteral("folder"), false);
    row.resize(300, row.sizeHint().height());
    row.show();
    // Enter and leave events are sent straight to the row at (5, 5), so hover is checked without
    // moving a real pointer.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&row, &enter);
    EXPECT_TRUE(row.isHovered());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&row, &leave);
    EXPECT_FALSE(row.isHovered());
}

// The popover on the dock: its window keeps the open-popover count exact on every way out.
class ItemOptionsPopoverTest : public ItemOptionsViewTest {
protected:
    void SetUp() override
    {
        ItemOptionsViewTest::SetUp();
        // A clock widget and a trash, made first so the fixture keeps their ids for open().
        trashItem = DockItem::make(DockItem::Kind::trash());
        clockItem = DockItem::make(DockItem::Kind::widget(WidgetKind::clock));
        store().setItems({clockItem, trashItem});
        dock = std::make_unique<test::OffscreenDock>(store(), clock, pointer, driver, false);
        view = dock->view.get();
        // The controller is given empty TileActions; its popover factory builds ItemOptionsView
        // from the fixture's services.
        controller = std::make_unique<DockEntryController>(*view, *dock->tiles, store(), dock->launching,
                                                           TileActions{});
        controller->setPopoverFactory(ItemOptionsView::popoverFactory(services()));
        // Shown so the right-clicks in open() reach the view.
        view->show();
    }
    void TearDown() override
    {
        // The controller was built from the dock's view and tiles, so it is destroyed before the
        // dock.
        controller.reset();
        dock.reset();
        ItemOptionsViewTest::TearDown();
    }

    // Right-clicks the centre of the item's tile frame and returns the popover's content as an
    // ItemOptionsView; it returns null if no popover is open or its content is of another type.
    ItemOptionsView* open(const DockItem& item)
    {
        for (const DockEntry& entry : view->shownEntries()) {
            if (entry.itemID == item.id) {
                QTest::mouseClick(view, Qt::RightButton, {},
                                  view->presentedFrame(entry.id)->center().toPoint());
                break;
            }
        }
        PopoverWindow* popover = controller->popover();
        return popover ? qobject_cast<ItemOptionsView*>(popover->content()) : nullptr;
    }

    // Three rounds of event processing and deferred deletions, so a deleteLater queued while one
    // round runs is carried out by the next.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    DockItem trashItem, clockItem;
    DockPointer pointer;
    AnimationDriver driver{clock};
    std::unique_ptr<test::OffscreenDock> dock;
    DockView* view = nullptr;
    std::unique_ptr<DockEntryController> controller;
};

TEST_F(ItemOptionsPopoverTest, CountStaysExactOnEveryWayOut)
{
    // Escape.
    ItemOptionsView* options = open(trashItem);
    ASSERT_TRUE(options);
    // In the popover the content keeps the same width as on its own.
    EXPECT_EQ(options->width(), ItemOptionsView::contentWidth);
    EXPECT_EQ(DockActivity::openPopoverCount(), 1);
    // Escape goes to the popover window itself.
    QTest::keyClick(controller->popover(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(DockActivity::openPopoverCount(), 0);

    // Add → Folder… → cancel keeps it open and counted once.
    options = open(trashItem);
    ASSERT_TRUE(options);
    // QPointer becomes null once the window is deleted, which is how the test checks later that
    // the popover is gone.
    QPointer<PopoverWindow> popover = controller->popover();
    // The fake panel has nothing scripted here, so this acts as a cancelled panel.
    options->triggerAddMenu(QStringLiteral("Folder…"));
    settle();
    EXPECT_TRUE(popover && popover->isVisible());
    EXPECT_EQ(DockActivity::openPopoverCount(), 1);

    // The dock moved to another edge while open.
    QTest::mouseClick(options->findChild<QAbstractButton*>(QStringLiteral("ItemOptionsView.position.Left")),
                      Qt::LeftButton);
    settle();
    EXPECT_EQ(DockActivity::openPopoverCount(), 1);

    // A row: the popover closes, then the item goes.
    QTest::mouseClick(options->row(QStringLiteral("Remove from Dock")), Qt::LeftButton);
    settle();
    EXPECT_FALSE(popover);
    EXPECT_EQ(DockActivity::openPopoverCount(), 0);
    EXPECT_FALSE(store().hasTrash());

    // The tile removed elsewhere while the popover is open.
    ASSERT_TRUE(open(clockItem));
    popover = controller->popover();
    EXPECT_EQ(DockActivity::openPopoverCount(), 1);
    // Removing the tile from the store while its popover is open closes it and drops the count to
    // 0.
    store().removeItem(clockItem.id);
    settle();
    EXPECT_FALSE(popover);
    EXPECT_EQ(DockActivity::openPopoverCount(), 0);
}

// A file panel that lets the test act while it is up.
class HookedFilePanels : public platform::FilePanels {
public:
    std::function<void()> whileOpen;
    QList<QUrl> open(const OpenRequest&) override
    {
        if (whileOpen)
            whileOpen();
        return {};
    }
    std::optional<QUrl> save(const SaveRequest&) override { return std::nullopt; }
};

TEST_F(ItemOptionsPopoverTest, APanelSetsThePopoverAsideAndATileGoneMeanwhileClosesIt)
{
    // Swaps in a factory whose services use the hooked panel; the popover opened next is built
    // with it.
    HookedFilePanels hooked;
    ItemOptionsServices s = services();
    s.filePanels = &hooked;
    controller->setPopoverFactory(ItemOptionsView::popoverFactory(s));

    // While the panel is up the popover is off the screen, still counted; then back.
    ItemOptionsView* options = open(trashItem);
    ASSERT_TRUE(options);
    QPointer<PopoverWindow> popover = controller->popover();
    bool hiddenDuringPanel = false;
    int countDuringPanel = -1;
    // Records the popover's state from inside the panel call: hidden and set aside, yet still
    // counted.
    hooked.whileOpen = [&] {
        hiddenDuringPanel = !popover->isVisible() && popover->isSetAside();
        countDuringPanel = DockActivity::openPopoverCount();
    };
    options->triggerAddMenu(QStringLiteral("Folder…"));
    // After the panel returns, the same popover is visible again and counted once.
    EXPECT_TRUE(hiddenDuringPanel);
    EXPECT_EQ(countDuringPanel, 1);
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(DockActivity::openPopoverCount(), 1);

    // The tile goes while the panel is up: the popover stays closed and uncounted.
    hooked.whileOpen = [&] {
        store().removeItem(trashItem.id);
        settle();
    };
    options->triggerAddMenu(QStringLiteral("Folder…"));
    settle();
    // The popover is gone and the controller holds none, so the count ends at 0 and is not
    // restored when the panel returns.
    EXPECT_FALSE(popover);
    EXPECT_EQ(controller->popover(), nullptr);
    EXPECT_EQ(DockActivity::openPopoverCount(), 0);
}

} // namespace
} // namespace orvik
