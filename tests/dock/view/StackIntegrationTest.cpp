// A folder stack on the real dock, on a real X server with openbox: opened from its tile by a
// real click, sorted, a file opened with the handler the desktop names for it (a fixture
// launcher that copies the file it is given), a file moved to the Trash (confirmed by
// trash-cli, which knows nothing of the dock), and a file dragged out to another program (the
// drop-target helper) through a real XDND drag, arriving there as a file:// URL.
#include "FileTilesFixture.h"

#include "dock/stacks/FileGridView.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QScrollArea>

using namespace orvik;
using orvik::test::movePointer;
using orvik::test::waitLong;
using orvik::test::xdotool;

namespace {

class StackIntegrationTest : public test::FileTilesFixture {
protected:
    // A folder item of `names`, each file written with a little content, then the Trash.
    QString makeStack(const QString& folderName, const QStringList& names)
    {
        const QString folder = homePath() + u'/' + folderName;
        QDir().mkpath(folder);
        for (const QString& name : names)
            writeFile(folderName + u'/' + name, name.toUtf8());
        store().setItems({DockItem::make(DockItem::Kind::folder(folder, StackSort::name)),
                          DockItem::make(DockItem::Kind::trash())});
        return folder;
    }

    StackView* openStack()
    {
        PopoverWindow* popover =
            clickForPopover(tile([](const DockEntry& e) { return e.content.asFolder(); }));
        if (!popover)
            return nullptr;
        auto* stack = qobject_cast<StackView*>(popover->content());
        EXPECT_TRUE(stack);
        return stack;
    }

    static QPoint cellOnScreen(StackView& stack, int index)
    {
        return stack.grid().mapToGlobal(stack.grid().cellRect(index).center().toPoint());
    }
};

TEST_F(StackIntegrationTest, OpensFromItsTileSortsOpensAFileAndMovesOneToTheTrash)
{
    const QString folder =
        makeStack(QStringLiteral("Projects"),
                  {QStringLiteral("b-notes.txt"), QStringLiteral("a-draft.md"), QStringLiteral("c-old.txt"),
                   QStringLiteral("d.zip"), QStringLiteral("z-data.csv")});
    // The handler the desktop names for text files: a launcher that copies the file it is
    // handed to a marker file.
    const QString marker = homePath() + QStringLiteral("/opened-with-handler");
    writeFile(QStringLiteral(".local/share/applications/orvik-test-marker.desktop"),
              "[Desktop Entry]\nType=Application\nName=Marker\nMimeType=text/plain;\nExec=/bin/cp %f " +
                  QFile::encodeName(marker) + "\n");
    writeFile(QStringLiteral(".config/mimeapps.list"),
              "[Default Applications]\ntext/plain=orvik-test-marker.desktop\n");

    showDock();
    StackView* stack = openStack();
    ASSERT_TRUE(stack);
    EXPECT_TRUE(m_controller->popover()->isCounted());
    ASSERT_TRUE(waitLong([&] { return stack->entries().size() == 5; }));
    EXPECT_EQ(stack->entries().first().fileName(), QStringLiteral("a-draft.md"));

    // Sorting by kind changes the folder item, and the open stack follows it.
    for (QAction* action : stack->sortMenu().actions()) {
        if (action->text() == QStringLiteral("Kind"))
            action->trigger();
    }
    EXPECT_EQ(store().items().first().kind.asFolder()->sort, StackSort::kind);
    ASSERT_TRUE(
        waitLong([&] { return stack->entries().value(0).fileName() == QStringLiteral("z-data.csv"); }));

    // "Move to Trash" from the entry's context menu, opened by a real right click.
    const qsizetype old =
        stack->entries().indexOf(QUrl::fromLocalFile(folder + QStringLiteral("/c-old.txt")));
    ASSERT_GE(old, 0);
    movePointer(cellOnScreen(*stack, static_cast<int>(old)));
    xdotool({QStringLiteral("click"), QStringLiteral("3")});
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitLong([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr;
    }));
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("Move to Trash"))
            action->trigger();
    }
    menu->close();
    QStringList trashed;
    EXPECT_TRUE(waitLong([&] {
        trashed = test::trashedPaths();
        return !trashed.isEmpty();
    }));
    EXPECT_EQ(trashed, QStringList{folder + QStringLiteral("/c-old.txt")});
    EXPECT_TRUE(waitLong([&] { return stack->entries().size() == 4; }));
    ASSERT_TRUE(m_controller->popover()) << "the stack stays open after Move to Trash";

    // A click on a text file opens it with the desktop's handler and closes the stack.
    const qsizetype notes =
        stack->entries().indexOf(QUrl::fromLocalFile(folder + QStringLiteral("/b-notes.txt")));
    ASSERT_GE(notes, 0);
    movePointer(cellOnScreen(*stack, static_cast<int>(notes)));
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(waitLong([&] { return !m_controller->popover(); }));
    ASSERT_TRUE(waitLong([&] { return QFile::exists(marker); }, 30000)) << "the handler did not run";
    QFile opened(marker);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll(), QByteArray("b-notes.txt"));
}

TEST_F(StackIntegrationTest, AFileDraggedOutOfTheStackArrivesInAnotherProgramAsAFileUrl)
{
    const QString folder =
        makeStack(QStringLiteral("Outbox"), {QStringLiteral("report.pdf"), QStringLiteral("photo.png")});
    showDock();
    test::HelperProcess target;
    ASSERT_TRUE(target.start(QStringLiteral(ORVIK_DROP_TARGET), QPoint(1040, 40), {QStringLiteral("copy")}));
    const QPoint drop = target.awaitReady();
    ASSERT_NE(drop, QPoint(-1, -1)) << target.transcript();

    StackView* stack = openStack();
    ASSERT_TRUE(stack);
    ASSERT_TRUE(waitLong([&] { return stack->entries().size() == 2; }));
    const QUrl report = QUrl::fromLocalFile(folder + QStringLiteral("/report.pdf"));
    const int index = static_cast<int>(stack->entries().indexOf(report));
    ASSERT_GE(index, 0);

    ASSERT_TRUE(test::dragGesture(cellOnScreen(*stack, index), drop));
    EXPECT_FALSE(target.awaitLine(QStringLiteral("entered")).isEmpty()) << target.transcript();
    const QString dropped = target.awaitLine(QStringLiteral("dropped"));
    EXPECT_EQ(dropped, QStringLiteral("dropped copy ") + QString::fromUtf8(report.toEncoded()))
        << target.transcript();
    // The file stays where it was: the receiver only got its URL.
    EXPECT_TRUE(QFile::exists(report.toLocalFile()));
}

TEST_F(StackIntegrationTest, ScreenshotOfAStackOfTwentyFilesOfMixedTypes)
{
    QStringList names;
    const char* const kinds[] = {"txt", "png", "pdf", "md", "zip", "html", "json", "mp3", "odt", "sh"};
    for (int i = 0; i < 20; ++i)
        names << QStringLiteral("%1 file %2.%3")
                     .arg(i % 3 == 0 ? QStringLiteral("A rather long name of a") : QStringLiteral("Item"))
                     .arg(i + 1)
                     .arg(QString::fromLatin1(kinds[i % 10]));
    makeStack(QStringLiteral("Downloads"), names);
    QDir().mkpath(homePath() + QStringLiteral("/Downloads/Subfolder"));
    showDock();
    StackView* stack = openStack();
    ASSERT_TRUE(stack);
    ASSERT_TRUE(waitLong([&] { return stack->entries().size() == 21; }));
    EXPECT_EQ(stack->scrollArea().height(), 420);
    QCoreApplication::processEvents();
    screenshot(*m_controller->popover(), QStringLiteral("stack-popover.png"));
}

} // namespace
