// Input that reaches the real dock from outside, on a real X server with openbox: a file
// dragged from another program onto the Trash tile through a real XDND drag (the drag source is
// a process of its own, the pointer is moved by xdotool, and trash-cli, which knows nothing of
// the dock, confirms that the file is in the freedesktop Trash), and the pointer resting on a
// widget tile, whose tooltip must show although the dock never becomes the active window.
#include "dock/view/DockEntryController.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/DockView.h"
#include "dock/view/DockWindowController.h"
#include "dock/view/TileActions.h"
#include "painting/WidgetTilePainter.h"
#include "platform/Clock.h"
#include "platform/files/Trash.h"
#include "platform/files/TrashEmptier.h"
#include "system/LaunchAnimator.h"
#include "widgets/TrashMonitor.h"

#include "FakeAlerts.h"
#include "FakeSounds.h"
#include "PointerDrive.h"
#include "QtGTestPrinters.h"
#include "RealDockFixture.h"
#include "RecordingScriptRunner.h"
#include "XTestClient.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace orvik;
using orvik::test::movePointer;
using orvik::test::trashedPaths;
using orvik::test::waitUntil;
using orvik::test::xdotool;

namespace {

// A widget whose tooltip names the widget.
class TooltipWidget : public WidgetTilePainter {
public:
    void paint(QPainter&, const QRectF&, const WidgetTileParams&, const DockSettings&) override {}
    QString toolTip(const QRectF&, const QPointF&, const WidgetTileParams& params,
                    const DockSettings&) const override
    {
        return orvik::title(params.kind);
    }
};

class DockInputIntegrationTest : public test::RealDockFixture {
protected:
    void SetUp() override
    {
        RealDockFixture::SetUp();
        if (HasFatalFailure())
            return;
        QList<DockItem> items;
        for (const char* name : {"files", "browser", "editor"})
            items << DockItem::make(
                DockItem::Kind::app(homePath() + QStringLiteral("/apps/%1.desktop").arg(name)));
        items << DockItem::make(DockItem::Kind::separator()) << DockItem::make(DockItem::Kind::trash());
        store().setItems(items);
    }

    void TearDown() override
    {
        m_dock.reset();
        m_trash.reset();
        RealDockFixture::TearDown();
    }

    // The dock as the program builds it: the panel and its view, the tile painter and the tile
    // controller, with the Trash action going to a real Trash monitor.
    DockWindowController& showDock()
    {
        m_trash = std::make_unique<TrashMonitor>(platform::Clock::system(), m_sounds, m_alerts, m_scripts,
                                                 platform::Trash(), m_emptier, [] { return true; });
        makeDock();
        DockEntryView::Sources sources;
        sources.isTrashFull = [this] { return m_trash->isFull(); };
        paintTiles(sources).setWidgetPainterFactory([](WidgetKind) -> std::unique_ptr<WidgetTilePainter> {
            return std::make_unique<TooltipWidget>();
        });
        TileActions actions;
        actions.moveToTrash = [this](const QList<QUrl>& urls) { m_trash->moveToTrash(urls); };
        new DockEntryController(m_dock->view(), *m_tiles, store(), m_launching, actions, &m_dock->view());
        m_dock->showPanel();
        return *m_dock;
    }

    test::FakeSounds m_sounds;
    test::FakeAlerts m_alerts;
    test::RecordingScriptRunner m_scripts{false};
    LaunchAnimator m_launching{platform::Clock::system(), [] { return true; }};
    platform::TrashEmptier m_emptier;
    std::unique_ptr<TrashMonitor> m_trash;
};

} // namespace

TEST_F(DockInputIntegrationTest, FileDraggedFromAnotherProgramOntoTheTrashTileLandsInTheTrash)
{
    DockWindowController& dock = showDock();
    DockView& view = dock.view();
    ASSERT_TRUE(awaitPlacedPanel()) << dock.panel().mapToGlobal(QPoint()).y();
    const DockEntry trash = tile([](const DockEntry& entry) { return entry.content.isTrash(); });
    const QString file = writeFile(QStringLiteral("Documents/report.txt"), "quarterly numbers");
    ASSERT_TRUE(trashedPaths().isEmpty());

    // The source window sits well above the dock.
    test::HelperProcess source;
    ASSERT_TRUE(source.start(QStringLiteral(ORVIK_DRAG_SOURCE), QPoint(80, 80), {file}));
    const QPoint start = source.awaitReady();
    ASSERT_NE(start, QPoint(-1, -1)) << source.transcript();

    ASSERT_TRUE(movePointer(start));
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    ASSERT_FALSE(source.awaitLine(QStringLiteral("pressed")).isEmpty())
        << source.lines().join(u'|').toStdString();

    // Glide to the Trash in steps, as a hand would; each step lets both sides exchange their
    // drag messages.
    const QPoint target = screenCentre(trash);
    constexpr int steps = 24;
    for (int i = 1; i <= steps; ++i)
        ASSERT_TRUE(movePointer(start + (target - start) * i / steps));

    // The tiles magnify under the pointer and move: aim again at where the Trash is drawn until
    // it is the drop target and holds still.
    const bool onTrash = waitUntil(
        [&] {
            if (m_tiles->dropTarget() == trash.id && !view.isAnimating() &&
                QRect(view.mapToGlobal(view.presentedFrame(trash.id)->topLeft().toPoint()),
                      view.presentedFrame(trash.id)->size().toSize())
                    .contains(QCursor::pos()))
                return true;
            const QPoint aim = screenCentre(trash);
            if ((QCursor::pos() - aim).manhattanLength() > 2)
                movePointer(aim);
            return false;
        },
        8000);
    view.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/dock-drop-on-trash.png"));
    ASSERT_TRUE(onTrash) << "drop target: " << m_tiles->dropTarget().toStdString()
                         << ", source: " << source.lines().join(u'|').toStdString();

    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    const QString outcome = source.awaitLine(QStringLiteral("dropped"));
    EXPECT_TRUE(outcome == QStringLiteral("dropped copy") || outcome == QStringLiteral("dropped move"))
        << source.lines().join(u'|').toStdString();

    // trash-cli, which knows nothing of the dock, finds the file in the Trash.
    QStringList trashed;
    EXPECT_TRUE(waitUntil(
        [&] {
            trashed = trashedPaths();
            return !trashed.isEmpty();
        },
        5000));
    EXPECT_EQ(trashed, QStringList{file});
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(m_trash->isFull());
    EXPECT_EQ(m_sounds.played(), QStringList{QStringLiteral("drag to trash")});
    EXPECT_TRUE(waitUntil([&] { return m_tiles->dropTarget().isEmpty(); }));
}

TEST_F(DockInputIntegrationTest, PointerRestingOnAWidgetTileShowsItsTooltip)
{
    QList<DockItem> items = store().items();
    items.insert(0, DockItem::make(DockItem::Kind::widget(WidgetKind::pomodoro)));
    store().setItems(items);
    DockWindowController& dock = showDock();
    ASSERT_TRUE(awaitPlacedPanel()) << dock.panel().mapToGlobal(QPoint()).y();
    const DockEntry widget = dock.view().shownEntries().first();
    ASSERT_TRUE(widget.content.asWidget());

    // Two moves, so the pointer arrives over the tile rather than the tile under it.
    const QPoint centre = screenCentre(widget);
    ASSERT_TRUE(movePointer(centre - QPoint(4, 0)));
    ASSERT_TRUE(movePointer(centre));
    ASSERT_TRUE(waitUntil([] { return QToolTip::isVisible(); }, 5000));
    EXPECT_FALSE(dock.panel().isActiveWindow());
    EXPECT_TRUE(QToolTip::text().contains(orvik::title(WidgetKind::pomodoro)))
        << QToolTip::text().toStdString();
    QToolTip::hideText();
}
