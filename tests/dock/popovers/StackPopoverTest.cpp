// A folder stack in its popover over a tile at the bottom of the screen, on a real folder cache
// and real files: the card stays against its tile, arrow on the tile and wholly on screen, while
// its listing comes in and while another sort is chosen from its menu.
#include "dock/panel/PopoverWindow.h"
#include "dock/stacks/StackView.h"

#include "QtGTestPrinters.h"
#include "dock/stacks/StackFixture.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvik;
using orvik::test::waitUntil;

namespace {

// Every place and size a window takes, as its move and resize events tell.
class GeometryLog : public QObject {
public:
    explicit GeometryLog(QWidget& window)
        : m_window(window)
    {
        window.installEventFilter(this);
    }
    QList<QRect> taken;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            taken << m_window.geometry();
        return false;
    }

private:
    QWidget& m_window;
};

class StackPopoverTest : public test::StackFixture {
protected:
    void SetUp() override
    {
        StackFixture::SetUp();
        // Seven files: two rows, a card taller than the blank body of a folder not read yet.
        for (const char* name : {"g.txt", "f.md", "e.zip", "d.txt", "c.aaa", "b.png", "a.pdf"})
            addFile(QString::fromLatin1(name));
        const QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_TRUE(screen);
        area = screen->availableGeometry();
        // A tile at the bottom edge, near the screen's right end.
        anchor = QRect(area.right() - 80, area.bottom() - 60, 48, 48);
    }

    void TearDown() override
    {
        delete m_popover;
        StackFixture::TearDown();
    }

    // The stack of the folder item in a popover pointing at the tile.
    StackView& open(StackSort sort)
    {
        const DockItem item = keepFolder(sort);
        m_popover = new PopoverWindow;
        auto* stack = new StackView(folder, sort, item.id, nullptr, stackServices());
        m_popover->setContent(stack);
        m_popover->popUp(anchor, DockPosition::bottom, false);
        return *stack;
    }

    // Where the card belongs for its present size: above the tile, on screen.
    QRect placed() const
    {
        return PopoverWindow::placement(anchor, m_popover->size(), DockPosition::bottom, area);
    }

    QRect area;
    QRect anchor;
    QPointer<PopoverWindow> m_popover;
};

TEST_F(StackPopoverTest, TheCardGrowsUpwardFromItsTileWhenTheListingComes)
{
    StackView& stack = open(StackSort::name);
    ASSERT_TRUE(stack.isUnreadShown());
    const QSize blank = m_popover->size();
    EXPECT_EQ(m_popover->geometry(), placed());

    ASSERT_TRUE(waitUntil([&] { return stack.entries().size() == 7; }));
    QCoreApplication::processEvents();
    EXPECT_GT(m_popover->height(), blank.height());
    EXPECT_EQ(m_popover->geometry(), placed());
    EXPECT_EQ(m_popover->geometry().bottom(), anchor.top() - 1);
    EXPECT_TRUE(area.contains(m_popover->geometry()));
}

TEST_F(StackPopoverTest, ChoosingAnotherSortLeavesTheCardWhereItIs)
{
    m_folders->reload(folder, StackSort::name);
    ASSERT_TRUE(waitUntil([&] { return !m_folders->isBusy(); }));
    StackView& stack = open(StackSort::name);
    ASSERT_EQ(stack.entries().size(), 7);
    QCoreApplication::processEvents();
    const QRect before = m_popover->geometry();
    ASSERT_EQ(before, placed());
    GeometryLog log(*m_popover);

    // The sort menu opened by a click on its button, "Kind" chosen by a click in it.
    QTimer::singleShot(0, m_popover, [&] {
        QMenu& menu = stack.sortMenu();
        ASSERT_TRUE(waitUntil([&] { return menu.isVisible(); }));
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(menu.actions()[2]).center());
    });
    QTest::mouseClick(&stack.sortButton(), Qt::LeftButton);
    ASSERT_EQ(stack.sort(), StackSort::kind);
    ASSERT_TRUE(waitUntil([&] { return stack.entries().value(0).fileName() == QStringLiteral("c.aaa"); }));
    QCoreApplication::processEvents();

    EXPECT_TRUE(m_popover->isVisible());
    EXPECT_EQ(m_popover->geometry(), before);
    for (const QRect& taken : std::as_const(log.taken))
        EXPECT_EQ(taken, before);
}

} // namespace
