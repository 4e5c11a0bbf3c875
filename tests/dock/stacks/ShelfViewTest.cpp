// The file shelf's panel over a real shelf store and real files, what ends a drag out of the
// shelf, and the mark that keeps shelf drags off the dock's own tiles.
#include "dock/stacks/ShelfView.h"
#include "dock/icons/IconCache.h"
#include "dock/stacks/DroppedFiles.h"
#include "dock/stacks/FileDrag.h"
#include "dock/stacks/FileGridView.h"
#include "dock/stacks/ShelfDragHandle.h"
#include "dock/stacks/ShelfDragSource.h"
#include "widgets/ShelfStore.h"

#include "FakeFileWork.h"
#include "FakeSounds.h"
#include "QtGTestPrinters.h"
#include "StoreFixture.h"
#include "XTestClient.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvik;
using orvik::test::waitUntil;

namespace {

// Turns paths into file URLs in the same order, for comparing with shelf items, selections and
// drag lists.
QList<QUrl> urls(const QStringList& paths)
{
    QList<QUrl> list;
    for (const QString& path : paths)
        list << QUrl::fromLocalFile(path);
    return list;
}

class ShelfViewTest : public test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The shelf store sits over the fixture's defaults and fake sounds; three one-byte files,
        // a, b and c, are then written under the home folder.
        m_shelf = std::make_unique<ShelfStore>(defaults(), m_sounds);
        a = writeFile(QStringLiteral("files/a.txt"), "a");
        b = writeFile(QStringLiteral("files/b.txt"), "b");
        c = writeFile(QStringLiteral("files/c.txt"), "c");
    }

    void TearDown() override
    {
        // The view is freed before the shelf store, because its services hold a raw pointer to the
        // store.
        m_view.reset();
        m_shelf.reset();
        StoreFixture::TearDown();
    }

    ShelfStore& shelf() { return *m_shelf; }

    // Builds the panel with actions that record the opened and shown URLs and a close callback
    // that counts closes, then shows it.
    ShelfView& show()
    {
        ShelfView::Services services;
        services.shelf = m_shelf.get();
        services.store = &store();
        services.icons = &m_icons;
        services.actions.open = [this](const QUrl& url) { opened << url; };
        services.actions.showInFileManager = [this](const QList<QUrl>& list) { shown << list; };
        m_view = std::make_unique<ShelfView>([this] { ++closes; }, services);
        m_view->show();
        return *m_view;
    }

    // The centre of a cell's picture, where the tests click and double-click.
    QPoint cellCentre(int index) const { return m_view->grid().imageRect(index).center().toPoint(); }

    QString a, b, c;
    QList<QUrl> opened;
    QList<QUrl> shown;
    int closes = 0;
    test::FakeSounds m_sounds;
    IconCache m_icons{IconCache::Sources{}};
    std::unique_ptr<ShelfStore> m_shelf;
    std::unique_ptr<ShelfView> m_view;
};

TEST(ShelfViewSize, TheGridGrowsARowPerFourFilesUpTo380Points)
{
    // Rows hold four files: 1 to 4 files give 140, each further row adds 116 (5 files give 256, 9
    // to 12 give 372), and 13 files, which would need 488, stop at 380.
    const std::pair<int, int> cases[] = {{1, 140}, {4, 140}, {5, 256}, {10, 372}, {12, 372}, {13, 380}};
    for (const auto& [count, height] : cases)
        EXPECT_EQ(ShelfView::gridHeight(count), height) << count;
}

TEST_F(ShelfViewTest, AnEmptyShelfShowsItsTextsWithoutHandleOrClear)
{
    ShelfView& view = show();
    EXPECT_TRUE(view.isEmptyShown());
    EXPECT_FALSE(view.handle().isVisible());
    EXPECT_FALSE(view.clearButton().isVisible());
    EXPECT_EQ(view.countLabel().text(), QStringLiteral("0"));
    QStringList texts;
    for (QLabel* label : view.findChildren<QLabel*>()) {
        if (label->isVisible())
            texts << label->text();
    }
    EXPECT_TRUE(texts.contains(ShelfView::emptyTitle));
    EXPECT_TRUE(texts.contains(ShelfView::emptyDetail));
}

TEST_F(ShelfViewTest, TheHandleDragsTheSelectionOrEverythingAndNamesTheCount)
{
    // Three files fill one row, hence the 140-point scroll area; with nothing selected, the handle
    // drags all three.
    shelf().add(urls({a, b, c}));
    ShelfView& view = show();
    ASSERT_FALSE(view.isEmptyShown());
    EXPECT_EQ(view.scrollArea().height(), 140);
    EXPECT_EQ(view.handle().urls(), urls({a, b, c}));
    // The title names the count, "Drag 3" for three files and plain "Drag" for one.
    EXPECT_EQ(ShelfDragHandle::title(view.handle().urls().size()), QStringLiteral("Drag 3"));
    EXPECT_EQ(view.hintLabel().text(), ShelfView::idleHint);
    EXPECT_EQ(view.handle().toolTip(), QStringLiteral("Drag all of these out at once"));

    // A click selects B (and nothing opens); the handle then drags B alone.
    QTest::mouseClick(&view.grid(), Qt::LeftButton, {}, cellCentre(1));
    EXPECT_EQ(view.selection(), urls({b}));
    EXPECT_EQ(view.handle().urls(), urls({b}));
    EXPECT_EQ(ShelfDragHandle::title(1), QStringLiteral("Drag"));
    EXPECT_EQ(view.hintLabel().text(),
              QStringLiteral("1 selected · drag them out together with the handle above"));
    EXPECT_TRUE(opened.isEmpty());

    // Removing the selected file drops it from the selection; the hint goes back.
    shelf().remove(QUrl::fromLocalFile(b));
    EXPECT_TRUE(view.selection().isEmpty());
    EXPECT_EQ(view.handle().urls(), urls({a, c}));
    EXPECT_EQ(view.hintLabel().text(), ShelfView::idleHint);

    // Clear empties the store, and the panel goes back to its empty texts.
    view.clearButton().click();
    EXPECT_TRUE(shelf().items().isEmpty());
    EXPECT_TRUE(view.isEmptyShown());
}

TEST_F(ShelfViewTest, ADoubleClickOpensTheFileOnceAndClosesThePanel)
{
    shelf().add(urls({a, b}));
    ShelfView& view = show();
    // The double-click opens a through the open action exactly once and calls the close callback
    // once.
    QTest::mouseDClick(&view.grid(), Qt::LeftButton, {}, cellCentre(0));
    EXPECT_EQ(opened, urls({a}));
    EXPECT_EQ(closes, 1);

    // The context menu for b runs Open, Show in Files, a separator, then Remove from Shelf; index
    // 1 hands b to the file-manager action, and index 3 takes b off the shelf.
    QMenu* menu = view.makeContextMenu(QUrl::fromLocalFile(b));
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, (QStringList{"Open", "Show in Files", "-", "Remove from Shelf"}));
    menu->actions()[1]->trigger();
    EXPECT_EQ(shown, urls({b}));
    menu->actions()[3]->trigger();
    EXPECT_EQ(shelf().items(), urls({a}));
    delete menu;
}

TEST_F(ShelfViewTest, TheHoveredCellsRemoveButtonTakesTheFileOffTheShelf)
{
    shelf().add(urls({a, b}));
    ShelfView& view = show();
    FileGridView& grid = view.grid();
    // The remove button belongs to the hovered cell, so the pointer first moves onto it and the
    // grid must report a as hovered before the click.
    const QPoint button = grid.removeButtonRect(0).center().toPoint();
    QTest::mouseMove(&grid, button);
    ASSERT_EQ(grid.hovered(), QUrl::fromLocalFile(a));
    QTest::mouseClick(&grid, Qt::LeftButton, {}, button);
    // Only b is left, and nothing is selected.
    EXPECT_EQ(shelf().items(), urls({b}));
    EXPECT_TRUE(view.selection().isEmpty());
}

TEST_F(ShelfViewTest, FilesDeletedWhileThePanelWasClosedAreGoneWhenItOpens)
{
    shelf().add(urls({a, b}));
    // Waiting for the add's check to finish means a is deleted while the panel is closed; the
    // shelf then drops a after the panel opens.
    ASSERT_TRUE(waitUntil([&] { return !shelf().isChecking(); }));
    QFile::remove(a);
    ShelfView& view = show();
    ASSERT_TRUE(waitUntil([&] { return shelf().items() == urls({b}); }));
    EXPECT_EQ(view.grid().entries(), urls({b}));
}

// A file on a mount that does not answer is shown faded once the shelf knows, and nothing of a
// file on a mount that may stall is read for a preview; the panel waits for neither.
TEST_F(ShelfViewTest, AFileOutOfReachIsFadedAndNoPreviewIsReadFromAMountThatMayStall)
{
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString png = homePath() + QStringLiteral("/files/picture.png");
    ASSERT_TRUE(picture.save(png));
    test::FakeFileWork work;
    // The store is rebuilt over a FakeFileWork, so the test decides when presence checks answer
    // and what they say.
    m_shelf = std::make_unique<ShelfStore>(defaults(), m_sounds, work);
    shelf().add(urls({png, a}));
    ShelfView& view = show();
    // Before any answer arrives, nothing is dimmed.
    EXPECT_TRUE(view.grid().dimmed().isEmpty());
    // The picture gets a presence answer and a gets none; only a ends up dimmed, and both files
    // stay listed.
    work.answerPresence([&](const QString& path) {
        return path == png ? std::optional<platform::FileWork::Presence>({true, true}) : std::nullopt;
    });
    ASSERT_TRUE(waitUntil([&] { return view.grid().dimmed() == urls({a}); }));
    EXPECT_EQ(view.grid().entries(), urls({png, a}));
    // After another 100 ms the picture still has no thumbnail.
    QTest::qWait(100);
    EXPECT_FALSE(view.grid().hasThumbnail(QUrl::fromLocalFile(png)));
}

TEST_F(ShelfViewTest, APictureShowsItsThumbnailAndOtherFilesKeepTheirIcon)
{
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString png = homePath() + QStringLiteral("/files/picture.png");
    ASSERT_TRUE(picture.save(png));
    shelf().add(urls({png, a}));
    ShelfView& view = show();
    // The 400x200 picture gets a thumbnail; the extra 50 ms leave time for a thumbnail of a.txt,
    // which must not appear.
    ASSERT_TRUE(waitUntil([&] { return view.grid().hasThumbnail(QUrl::fromLocalFile(png)); }));
    QTest::qWait(50);
    EXPECT_FALSE(view.grid().hasThumbnail(QUrl::fromLocalFile(a)));
}

TEST_F(ShelfViewTest, TheEndOfADragTakesFilesOffAsTheSettingAndTheReceiverSay)
{
    struct Case {
        Qt::DropAction action;
        bool removeAfterDrag;
        bool removed;
    };
    // Ignore never removes the files; Copy removes them only when removeAfterDrag is set; Link
    // with it off keeps them; Move removes them even with it off.
    const Case cases[] = {
        {Qt::IgnoreAction, true, false}, // nobody took them
        {Qt::CopyAction, true, true},    {Qt::CopyAction, false, false},
        {Qt::LinkAction, false, false},  {Qt::MoveAction, false, true}, // the receiver moved them away
    };
    for (const Case& each : cases) {
        // Each case refills the shelf with a and b and ends a drag of a alone.
        shelf().clear();
        shelf().add(urls({a, b}));
        ShelfDragSource::applyDragEnd(shelf(), each.action, urls({a}), each.removeAfterDrag);
        // Waiting for the check keeps a pending check from changing the items after the
        // comparison.
        ASSERT_TRUE(waitUntil([&] { return !shelf().isChecking(); }));
        EXPECT_EQ(shelf().items(), each.removed ? urls({b}) : urls({a, b})) << int(each.action);
    }
    // Files that vanished meanwhile are pruned after any drag that was taken.
    shelf().clear();
    shelf().add(urls({a, b}));
    QFile::remove(b);
    // b was deleted, and the drag of a was a copy without removal, so only b goes and a stays.
    ShelfDragSource::applyDragEnd(shelf(), Qt::CopyAction, urls({a}), false);
    ASSERT_TRUE(waitUntil([&] { return shelf().items() == urls({a}); }));
}

TEST(FileDragImage, FurtherIconsLieSixPointsFurtherUntilTheFifth)
{
    QList<int> offsets;
    // Offsets grow by 6 per icon and stop at 24 from the fifth icon, index 4, onward.
    for (int index = 0; index < 7; ++index) {
        const QPoint offset = FileDrag::iconOffset(index);
        EXPECT_EQ(offset.x(), offset.y());
        offsets << offset.x();
    }
    EXPECT_EQ(offsets, (QList<int>{0, 6, 12, 18, 24, 24, 24}));
    IconCache icons{IconCache::Sources{}};
    const QList<QUrl> seven = urls({"/a", "/b", "/c", "/d", "/e", "/f", "/g"});
    // Seven icons give 56 + 24 = 80 points square at scale 1; a single file gives the bare
    // 56-point icon.
    EXPECT_EQ(FileDrag::image(seven, icons, 1).size(), QSize(80, 80));
    EXPECT_EQ(FileDrag::image(seven.mid(0, 1), icons, 1).size(), QSize(56, 56));
}

TEST(FileDragMark, TheDockRefusesShelfDragsAndTakesStackDrags)
{
    const QList<QUrl> files = urls({"/tmp/report.txt"});
    // Both drags carry the same URLs; only the origin mark differs.
    std::unique_ptr<QMimeData> shelfDrag(FileDrag::mimeData(files, FileDrag::Origin::shelf));
    std::unique_ptr<QMimeData> stackDrag(FileDrag::mimeData(files, FileDrag::Origin::stack));
    EXPECT_EQ(shelfDrag->urls(), files);
    // DroppedFiles finds no local files in a drag marked as coming from the shelf, so the dock
    // refuses it, while a stack drag yields its files.
    EXPECT_FALSE(DroppedFiles::hasLocalFiles(shelfDrag.get()));
    EXPECT_TRUE(DroppedFiles::localUrls(shelfDrag.get()).isEmpty());
    EXPECT_TRUE(DroppedFiles::hasLocalFiles(stackDrag.get()));
    EXPECT_EQ(DroppedFiles::localUrls(stackDrag.get()), files);
}

} // namespace
