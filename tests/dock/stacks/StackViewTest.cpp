// The folder stack's popover content over a real folder cache and real files: its size rules,
// its empty state, the sort menu, and what a click, the context menu and the pointer do.
#include "dock/stacks/StackView.h"
#include "dock/stacks/FileGridView.h"

#include "QtGTestPrinters.h"
#include "dock/stacks/StackFixture.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

using namespace orvik;
using orvik::test::waitUntil;

namespace {

// Builds on StackFixture's folder, dock store and folder cache, and swaps the view's open, show
// and trash actions for recorders. Tests can then check which URLs each action got and how often
// the popover asked to be dismissed.
class StackViewTest : public test::StackFixture {
protected:
    void TearDown() override
    {
        // The view is destroyed first, while the folder cache and store it was built over are
        // still alive.
        m_view.reset();
        StackFixture::TearDown();
    }

    // The stack of the folder item, shown once its listing is in.
    StackView& show(StackSort sort = StackSort::name, std::optional<int> expected = {})
    {
        // keepFolder stores a folder item with this sort in the dock, and its id is handed to the
        // view. The reload and the wait make sure the cache has the listing before the view is
        // made.
        const DockItem item = keepFolder(sort);
        m_folders->reload(folder, sort);
        EXPECT_TRUE(waitUntil([&] { return !m_folders->isBusy(); }));
        StackView::Services services = stackServices();
        // These two record the URLs instead of opening anything.
        services.actions.open = [this](const QUrl& url) { opened << url; };
        services.actions.showInFileManager = [this](const QList<QUrl>& urls) { shown << urls; };
        // The move runs on a worker; finishTrashing() ends it.
        services.actions.moveToTrash = [this](const QList<QUrl>& urls, std::function<void()> moved) {
            trashed << urls;
            // The completion callback is kept, so the file stays on disk and the move stays
            // unfinished until the test calls finishTrashing.
            m_trashing.append({urls, std::move(moved)});
        };
        m_view = std::make_unique<StackView>(
            folder, sort, item.id, [this] { ++dismissals; }, services);
        m_view->show();
        // Without an expected count this returns right after show(), so a test can look at the
        // view before or without entries.
        if (expected) {
            EXPECT_TRUE(waitUntil([&] { return m_view->entries().size() == *expected; }));
        }
        return *m_view;
    }

    // The centre of cell `index` in the grid's own coordinates, taken from the grid's cellRect.
    QPoint cellCentre(int index) const { return m_view->grid().cellRect(index).center().toPoint(); }

    void finishTrashing()
    {
        // std::exchange empties m_trashing before any callback runs. A callback that starts
        // another move then appends to the fresh list, not to the one being walked. The files are
        // removed first, as the worker would, and only then is the view told.
        for (const auto& [urls, moved] : std::exchange(m_trashing, {})) {
            for (const QUrl& url : urls)
                QFile::remove(url.toLocalFile());
            moved();
        }
    }

    QList<QUrl> opened;
    QList<QUrl> shown;
    QList<QUrl> trashed;
    QList<std::pair<QList<QUrl>, std::function<void()>>> m_trashing;
    int dismissals = 0;
    std::unique_ptr<StackView> m_view;
};

// The grid is 128 points for one row and grows 104 points per further row of five, capped at 420.
// For example, 6 entries give 2 rows and 232; 15 give 3 rows and 336; 16 would need 440 and get
// 420.
TEST(StackViewSize, TheGridGrowsARowPerFiveEntriesUpTo420Points)
{
    const std::pair<int, int> cases[] = {{1, 128},  {5, 128},  {6, 232}, {10, 232},
                                         {15, 336}, {16, 420}, {80, 420}};
    for (const auto& [count, height] : cases)
        EXPECT_EQ(StackView::gridHeight(count), height) << count;
}

TEST_F(StackViewTest, ShowsTheFolderSortedWithAScrollViewSizedToItsRows)
{
    // Six files make two rows, so the scroll area's height matches gridHeight(6), 232.
    for (const char* name : {"b.txt", "a.png", "c.pdf", "d.md", "e.txt", "f.txt"})
        addFile(QString::fromLatin1(name));
    StackView& view = show(StackSort::name, 6);
    ASSERT_FALSE(view.isEmptyShown());
    EXPECT_EQ(view.entries().first(), QUrl::fromLocalFile(folder + QStringLiteral("/a.png")));
    EXPECT_EQ(view.nameLabel().text(), QStringLiteral("Stack"));
    EXPECT_EQ(view.scrollArea().height(), 232);
    EXPECT_EQ(view.scrollArea().width(), 470);
    EXPECT_EQ(view.grid().rows(), 2);
}

TEST_F(StackViewTest, AnEmptyOrMissingFolderShowsTheEmptyText)
{
    // The same check runs twice: once on a folder that exists but is empty, then after deleting
    // it. Each call of show() replaces the previous view.
    for (const bool missing : {false, true}) {
        if (missing)
            QDir(folder).removeRecursively();
        StackView& view = show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(view.isEmptyShown());
        const QList<QLabel*> labels = view.findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
            return label->isVisible() && label->text() == StackView::emptyText;
        }));
    }
}

// The titles of the sort menu's items that show the check mark.
QStringList markedSorts(StackView& view)
{
    // The check mark is the action's icon, so any action with a non-null icon counts as marked.
    QStringList titles;
    for (QAction* action : view.sortMenu().actions()) {
        if (!action->icon().isNull())
            titles << action->text();
    }
    return titles;
}

TEST_F(StackViewTest, TheSortMenuMarksTheCurrentSortAndChoosingOneReordersTheStack)
{
    addFile(QStringLiteral("b.txt"));
    addFile(QStringLiteral("a.zip"));
    addFile(QStringLiteral("c.aaa"));
    StackView& view = show(StackSort::name, 3);
    QStringList titles;
    for (QAction* action : view.sortMenu().actions())
        titles << action->text();
    // Index 2 in the click below is therefore "Kind".
    EXPECT_EQ(titles, (QStringList{"Date Added", "Name", "Kind"}));
    EXPECT_EQ(markedSorts(view), QStringList{"Name"});
    EXPECT_EQ(view.sortButton().toolTip(), QStringLiteral("Sort By"));

    // Whatever happens while the stack is listed again in the new order, it never shows the
    // empty state nor a blank body: the listing by name stays until the one by kind is read.
    QStringList states;
    // Only bad states are recorded, so an empty list at the end means every change kept all three
    // entries on show.
    const auto note = [&] {
        if (view.isEmptyShown())
            states << QStringLiteral("empty");
        else if (view.isUnreadShown())
            states << QStringLiteral("blank");
        else if (view.entries().size() != 3)
            states << QString::number(view.entries().size());
    };
    // With the view as context, both connections end when the view is destroyed.
    QObject::connect(m_folders.get(), &FolderCache::contentsChanged, &view, note);
    QObject::connect(&store(), &DockStore::itemsChanged, &view, note);

    // The menu opened by a click on its button, the sort chosen by a click in it.
    QTimer::singleShot(0, &view, [&] {
        // This runs from the event loop after the click below has opened the menu. That click may
        // not return until the menu closes, so the menu is driven from here.
        QMenu& menu = view.sortMenu();
        ASSERT_TRUE(waitUntil([&] { return menu.isVisible(); }));
        EXPECT_EQ(markedSorts(view), QStringList{"Name"});
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(menu.actions()[2]).center());
    });
    QTest::mouseClick(&view.sortButton(), Qt::LeftButton);

    // The chosen sort is written to the dock item in the store as well as to the view.
    EXPECT_EQ(store().items().first().kind.asFolder()->sort, StackSort::kind);
    EXPECT_EQ(view.sort(), StackSort::kind);
    EXPECT_EQ(markedSorts(view), QStringList{"Kind"});
    ASSERT_TRUE(waitUntil(
        [&] { return view.entries().value(0) == QUrl::fromLocalFile(folder + QStringLiteral("/c.aaa")); }));
    EXPECT_EQ(view.entries().size(), 3);
    EXPECT_EQ(states, QStringList());
    EXPECT_EQ(dismissals, 0);
}

// A folder not read yet shows nothing until its listing comes, and then what the listing holds:
// the empty state only for a folder really found empty.
TEST_F(StackViewTest, AFolderNotReadYetShowsNothingUntilItsListingComes)
{
    // Each pass uses a sort not listed before, dateAdded then kind, so the cache has no listing
    // for it (checked below). The view must then show its unread state until it gets one.
    for (const bool withFiles : {false, true}) {
        SCOPED_TRACE(withFiles);
        m_view.reset();
        if (withFiles)
            addFile(QStringLiteral("a.txt"));
        const StackSort sort = withFiles ? StackSort::kind : StackSort::dateAdded;
        const DockItem item = keepFolder(sort);
        ASSERT_FALSE(m_folders->contents().contains(FolderCache::key(folder, sort)));
        // No reload happens here and the dismiss callback is null, so the listing comes only from
        // what the view itself asks of the cache.
        m_view = std::make_unique<StackView>(folder, sort, item.id, nullptr, stackServices());
        m_view->show();
        EXPECT_TRUE(m_view->isUnreadShown());
        EXPECT_FALSE(m_view->isEmptyShown());
        const QList<QLabel*> labels = m_view->findChildren<QLabel*>();
        EXPECT_FALSE(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
            return label->isVisible() && label->text() == StackView::emptyText;
        }));

        ASSERT_TRUE(waitUntil([&] { return !m_view->isUnreadShown(); }));
        // Once read, the empty state appears only for the pass without files.
        EXPECT_EQ(m_view->isEmptyShown(), !withFiles);
        EXPECT_EQ(m_view->entries().size(), withFiles ? 1 : 0);
    }
}

TEST_F(StackViewTest, ClickingAnEntryOpensItAndClosesThePopover)
{
    addFile(QStringLiteral("a.txt"));
    addFile(QStringLiteral("b.txt"));
    StackView& view = show(StackSort::name, 2);
    // By name, cell 1 holds b.txt.
    QTest::mouseClick(&view.grid(), Qt::LeftButton, {}, cellCentre(1));
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(folder + QStringLiteral("/b.txt"))});
    EXPECT_EQ(dismissals, 1);

    // "Open in Files" opens the folder itself.
    opened.clear();
    // The folder's own URL is opened, and that counts as a second dismissal.
    QTest::mouseClick(&view.openButton(), Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
    EXPECT_EQ(dismissals, 2);
}

TEST_F(StackViewTest, TheContextMenuShowsInTheFileManagerAndMovesToTheTrashKeepingThePopoverOpen)
{
    const QUrl a = QUrl::fromLocalFile(addFile(QStringLiteral("a.txt")));
    const QUrl b = QUrl::fromLocalFile(addFile(QStringLiteral("b.txt")));
    StackView& view = show(StackSort::name, 2);
    // The test owns the returned menu and deletes it itself.
    QMenu* menu = view.makeContextMenu(a);
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, (QStringList{"Open", "Show in Files", "-", "Move to Trash"}));

    // Index 1 is "Show in Files"; it dismisses the popover.
    menu->actions()[1]->trigger();
    EXPECT_EQ(shown, QList<QUrl>{a});
    EXPECT_EQ(dismissals, 1);
    delete menu;

    menu = view.makeContextMenu(a);
    // Index 3 is "Move to Trash", because the separator is index 2. Trashing leaves dismissals
    // unchanged.
    menu->actions()[3]->trigger();
    delete menu;
    EXPECT_EQ(trashed, QList<QUrl>{a});
    EXPECT_EQ(dismissals, 1);
    // Whatever was listed while the file was still there, the folder is listed after the move.
    EXPECT_TRUE(waitUntil([&] { return !m_folders->isBusy(); }));
    finishTrashing();
    EXPECT_TRUE(waitUntil([&] { return view.entries() == QList<QUrl>{b}; }));
}

TEST_F(StackViewTest, MovingQuicklyFromCellToCellLeavesTheHighlightOnTheNewCell)
{
    addFile(QStringLiteral("a.txt"));
    addFile(QStringLiteral("b.txt"));
    StackView& view = show(StackSort::name, 2);
    FileGridView& grid = view.grid();
    // Each mouse move sends a move event, and the hovered entry must follow it at once.
    QTest::mouseMove(&grid, cellCentre(0));
    EXPECT_EQ(grid.hovered(), grid.entries()[0]);
    QTest::mouseMove(&grid, cellCentre(1));
    EXPECT_EQ(grid.hovered(), grid.entries()[1]);
    // In the margin around the cells nothing is highlighted.
    QTest::mouseMove(&grid, QPoint(2, 2));
    EXPECT_FALSE(grid.hovered());
}

TEST(FileGridNames, LongNamesTakeTwoLinesAndTheRestIsShortened)
{
    QFont font;
    font.setPixelSize(11);
    // The name is laid out at an 11-pixel font within 78 pixels; a short name stays on one line.
    EXPECT_EQ(FileGridView::nameLines(QStringLiteral("a.txt"), font, 78), QStringList{"a.txt"});
    const QStringList lines = FileGridView::nameLines(
        QStringLiteral("a very long name of a quarterly report with many words.pdf"), font, 78);
    ASSERT_EQ(lines.size(), 2);
    // The second line must show the ellipsis character and still end with the extension.
    EXPECT_TRUE(lines[1].contains(QChar(0x2026))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(".pdf"))) << lines[1].toStdString();
    // A right-to-left override would show "invoiceexe.pdf".
    EXPECT_EQ(FileGridView::nameLines(QStringLiteral("invoice\u202Efdp.exe"), font, 200),
              QStringList{QStringLiteral("invoicefdp.exe")});
}

} // namespace
