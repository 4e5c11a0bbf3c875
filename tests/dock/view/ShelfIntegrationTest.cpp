// The file shelf on the real dock, on a real X server with openbox: a file dropped on the shelf
// tile by another program (the drag-source helper) is kept in "shelf.items.v1"; dragged out of
// the shelf's popover to another program (the drop-target helper) through a real XDND drag it
// arrives as a file:// URL and leaves the shelf or stays as shelfRemoveAfterDrag says; dragged
// onto the dock's own Trash tile it is refused and stays where it is.
#include "FileTilesFixture.h"

#include "dock/stacks/FileGridView.h"

#include <QFile>
#include <QFileInfo>
#include <QScrollArea>

using namespace orvik;
using orvik::test::movePointer;
using orvik::test::waitLong;
using orvik::test::xdotool;

namespace {

class ShelfIntegrationTest : public test::FileTilesFixture {
protected:
    void SetUp() override
    {
        FileTilesFixture::SetUp();
        store().setItems({DockItem::make(DockItem::Kind::widget(WidgetKind::shelf)),
                          DockItem::make(DockItem::Kind::trash())});
    }

    DockEntry shelfTile() const
    {
        return tile([](const DockEntry& entry) { return entry.content.asWidget() != nullptr; });
    }
    DockEntry trashTile() const
    {
        return tile([](const DockEntry& entry) { return entry.content.isTrash(); });
    }

    QStringList storedShelf()
    {
        QStringList paths;
        for (const QVariant& path : defaults().array(ShelfStore::defaultsKey))
            paths << path.toString();
        return paths;
    }

    ShelfView* openShelf()
    {
        if (m_controller->popover())
            return qobject_cast<ShelfView*>(m_controller->popover()->content());
        PopoverWindow* popover = clickForPopover(shelfTile());
        return popover ? qobject_cast<ShelfView*>(popover->content()) : nullptr;
    }

    static QPoint cellOnScreen(ShelfView& view, int index)
    {
        return view.grid().mapToGlobal(view.grid().imageRect(index).center().toPoint());
    }

    // Drags the shelf's file at `index` to `target` with the real pointer and lets go.
    void dragOut(ShelfView& view, int index, const QPoint& target)
    {
        ASSERT_TRUE(test::dragGesture(cellOnScreen(view, index), target));
    }
};

TEST_F(ShelfIntegrationTest, AFileDroppedOnTheTileIsKeptAndLeavesForAnotherProgramAsTheSettingSays)
{
    const QString file = writeFile(QStringLiteral("Documents/invoice.pdf"), "%PDF-1.4");
    showDock();
    const DockEntry shelfEntry = shelfTile();

    // Another program drops the file on the shelf tile.
    test::HelperProcess source;
    ASSERT_TRUE(source.start(QStringLiteral(ORVIK_DRAG_SOURCE), QPoint(80, 80), {file}));
    const QPoint start = source.awaitReady();
    ASSERT_NE(start, QPoint(-1, -1)) << source.transcript();
    ASSERT_TRUE(test::pressAndGlide(start, screenCentre(shelfEntry)));
    ASSERT_FALSE(source.awaitLine(QStringLiteral("pressed")).isEmpty()) << source.transcript();
    ASSERT_TRUE(waitLong(
        [&] {
            if (m_tiles->dropTarget() == shelfEntry.id && !m_dock->view().isAnimating())
                return true;
            const QPoint aim = screenCentre(shelfEntry);
            if ((QCursor::pos() - aim).manhattanLength() > 2)
                movePointer(aim);
            return false;
        },
        8000))
        << source.transcript();
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_FALSE(source.awaitLine(QStringLiteral("dropped")).isEmpty());
    ASSERT_TRUE(waitLong([&] { return storedShelf() == QStringList{file}; }))
        << storedShelf().join(u',').toStdString();
    EXPECT_EQ(m_sounds.played(), QStringList{QStringLiteral("Pop")});

    test::HelperProcess target;
    ASSERT_TRUE(target.start(QStringLiteral(ORVIK_DROP_TARGET), QPoint(1040, 40), {QStringLiteral("copy")}));
    const QPoint drop = target.awaitReady();
    ASSERT_NE(drop, QPoint(-1, -1)) << target.transcript();
    const QString expected =
        QStringLiteral("dropped copy ") + QString::fromUtf8(QUrl::fromLocalFile(file).toEncoded());

    // Kept while the setting is off...
    store().mutateSettings([](DockSettings& settings) { settings.shelfRemoveAfterDrag = false; });
    ShelfView* view = openShelf();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->grid().entries().size(), 1);
    dragOut(*view, 0, drop);
    EXPECT_EQ(target.awaitLine(QStringLiteral("dropped")), expected) << target.transcript();
    QTest::qWait(200);
    EXPECT_EQ(shelf().items(), QList<QUrl>{QUrl::fromLocalFile(file)});
    EXPECT_EQ(storedShelf(), QStringList{file});

    // ... and gone once it is on (its default).
    store().mutateSettings([](DockSettings& settings) { settings.shelfRemoveAfterDrag = true; });
    view = openShelf();
    ASSERT_TRUE(view);
    dragOut(*view, 0, drop);
    EXPECT_EQ(target.awaitLine(QStringLiteral("dropped")), expected) << target.transcript();
    EXPECT_TRUE(waitLong([&] { return shelf().items().isEmpty(); }));
    EXPECT_EQ(storedShelf(), QStringList{});
    // The shelf keeps references only: the file itself is untouched.
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST_F(ShelfIntegrationTest, AShelfFileDroppedOnTheTrashTileIsRefused)
{
    const QString file = writeFile(QStringLiteral("Documents/keep-me.txt"), "precious");
    shelf().add({QUrl::fromLocalFile(file)});
    showDock();
    ShelfView* view = openShelf();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->grid().entries().size(), 1);
    const DockEntry trash = trashTile();
    ASSERT_TRUE(test::dragGesture(cellOnScreen(*view, 0), screenCentre(trash)));
    QTest::qWait(300);
    EXPECT_TRUE(m_tiles->dropTarget().isEmpty());
    EXPECT_TRUE(test::trashedPaths().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(shelf().items(), QList<QUrl>{QUrl::fromLocalFile(file)});
}

TEST_F(ShelfIntegrationTest, ScreenshotOfTheShelfWithSixFiles)
{
    QList<QUrl> files;
    for (const char* name : {"Quarterly report.pdf", "holiday.png", "notes.txt", "Budget 2027.ods",
                             "archive.tar.gz", "A song.mp3"}) {
        files << QUrl::fromLocalFile(writeFile(QStringLiteral("Shelf/") + QString::fromLatin1(name), "x"));
    }
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(60, 140, 200));
    picture.save(files[1].toLocalFile(), "PNG");
    shelf().add(files);
    showDock();
    ShelfView* view = openShelf();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->grid().entries().size(), 6);
    EXPECT_EQ(view->scrollArea().height(), 256);
    waitLong([&] { return view->grid().hasThumbnail(files[1]); });
    // One file selected, as a person would before using the handle.
    QTest::mouseClick(&view->grid(), Qt::LeftButton, {}, view->grid().imageRect(2).center().toPoint());
    QCoreApplication::processEvents();
    screenshot(*m_controller->popover(), QStringLiteral("shelf-popover.png"));
}

} // namespace
