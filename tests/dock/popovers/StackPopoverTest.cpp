// A folder stack in its popover over a tile at the bottom of the screen, on a real folder cache
// and real files: the card stays against its tile, arrow on the tile and wholly on screen, while
// its listing comes in and while another sort is chosen from its menu.
#include "dock/icons/IconCache.h"
#include "dock/panel/PopoverWindow.h"
#include "dock/stacks/StackView.h"
#include "system/FolderCache.h"

#include "QtGTestPrinters.h"
#include "StoreFixture.h"
#include "XTestClient.h"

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

class StackPopoverTest : public test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        folder = homePath() + QStringLiteral("/Stack");
        QDir().mkpath(folder);
        // Seven files: two rows, a card taller than the blank body of a folder not read yet.
        for (const char* name : {"g.txt", "f.md", "e.zip", "d.txt", "c.aaa", "b.png", "a.pdf"})
            writeFile(QStringLiteral("Stack/") + QString::fromLatin1(name), "x");
        m_folders = std::make_unique<FolderCache>(clock, [this] {
            QList<FolderCache::Folder> folders;
            for (const DockItem& item : store().items()) {
                if (const auto* each = item.kind.asFolder())
                    folders << FolderCache::Folder{each->path, each->sort};
            }
            return folders;
        });
        const QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_TRUE(screen);
        area = screen->availableGeometry();
        // A tile at the bottom edge, near the screen's right end.
        anchor = QRect(area.right() - 80, area.bottom() - 60, 48, 48);
    }

    void TearDown() override
    {
        delete m_popover;
        waitUntil([this] { return !m_folders->isBusy(); });
        m_folders.reset();
        StoreFixture::TearDown();
    }

    // The stack of the folder item in a popover pointing at the tile.
    StackView& open(StackSort sort)
    {
        const DockItem item = DockItem::make(DockItem::Kind::folder(folder, sort));
        store().setItems({item});
        StackView::Services services;
        services.store = &store();
        services.folders = m_folders.get();
        services.icons = &m_icons;
        m_popover = new PopoverWindow;
        auto* stack = new StackView(folder, sort, item.id, nullptr, services);
        m_popover->setContent(stack);
        m_popover->popUp(anchor, DockPosition::bottom, false);
        return *stack;
    }

    // Where the card belongs for its present size: above the tile, on screen.
    QRect placed() const
    {
        return PopoverWindow::placement(anchor, m_popover->size(), DockPosition::bottom, area);
    }

    QString folder;
    QRect area;
    QRect anchor;
    IconCache m_icons{IconCache::Sources{}};
    std::unique_ptr<FolderCache> m_folders;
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
