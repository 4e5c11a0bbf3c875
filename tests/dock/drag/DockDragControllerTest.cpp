#include "dock/drag/DockDragController.h"
#include "animation/AnimationDriver.h"
#include "dock/drag/DragOverlay.h"
#include "dock/drag/DragVisual.h"
#include "dock/drag/DraggedItemView.h"
#include "dock/drag/PoofView.h"
#include "dock/icons/IconCache.h"
#include "dock/panel/DockActivity.h"
#include "dock/panel/DockDragGeometry.h"
#include "dock/panel/DockPanel.h"
#include "dock/panel/DockPointer.h"
#include "dock/view/DockEntryController.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/DockView.h"
#include "model/DockGeometry.h"
#include "painting/WidgetTilePainter.h"
#include "system/LaunchAnimator.h"

#include "FakeSounds.h"
#include "LateFrameClock.h"
#include "QtGTestPrinters.h"
#include "StoreFixture.h"
#include "XTestClient.h"
#include "dock/view/OffscreenDock.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QtMath>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace orvik;

namespace {

// What Qt prints while it lives (a painter on a picture too large to make, say).
class PrintedMessages {
public:
    PrintedMessages()
    {
        s_messages = &m_messages;
        m_previous = qInstallMessageHandler(&handle);
    }
    ~PrintedMessages()
    {
        qInstallMessageHandler(m_previous);
        s_messages = nullptr;
    }
    const QStringList& messages() const { return m_messages; }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (s_messages)
            s_messages->append(text);
    }
    static inline QStringList* s_messages = nullptr;
    QStringList m_messages;
    QtMessageHandler m_previous = nullptr;
};

// Remembers how the widget tiles were last asked to draw themselves.
class RecordingWidget : public WidgetTilePainter {
public:
    void paint(QPainter&, const QRectF& frame, const WidgetTileParams& params, const DockSettings&) override
    {
        lastFrame = frame;
        lastParams = params;
        ++paints;
    }
    QRectF lastFrame;
    WidgetTileParams lastParams;
    int paints = 0;
};

class DockDragControllerTest : public test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        resetShared();
        for (const char* name : {"a", "b", "c", "d", "x"})
            writeFile(QStringLiteral(".local/share/applications/%1.desktop").arg(QLatin1String(name)),
                      QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=true\n");
        QList<DockItem> items;
        for (const char* name : {"a", "b", "c", "d"})
            items << DockItem::make(DockItem::Kind::app(appPath(name)));
        items << DockItem::make(DockItem::Kind::trash());
        store().setItems(items);
        makeDock(false);
    }

    void TearDown() override
    {
        m_drag.reset();
        m_tileController.reset();
        m_dock.reset();
        m_overlay.reset();
        resetShared();
        StoreFixture::TearDown();
    }

    static void resetShared()
    {
        DockActivity::reset();
        DragVisual::shared().setOutside(false);
        DragVisual::shared().setSettleSize(std::nullopt);
    }

    QString appPath(const char* name) const
    {
        return dataHome() + QStringLiteral("/applications/%1.desktop").arg(QLatin1String(name));
    }

    void makeDock(bool preview, bool dockWindow = false)
    {
        m_drag.reset();
        m_tileController.reset();
        m_dock.reset();
        m_overlay = std::make_unique<DragOverlay>(m_driver, clock);
        m_dock =
            std::make_unique<test::OffscreenDock>(store(), clock, m_pointer, m_driver, preview,
                                                  [this](WidgetKind) -> std::unique_ptr<WidgetTilePainter> {
                                                      auto painter = std::make_unique<RecordingWidget>();
                                                      m_widget = painter.get();
                                                      return painter;
                                                  });
        m_view = m_dock->view.get();

        DockDragController::Services services;
        services.store = &store();
        services.sounds = &sounds;
        services.clock = &clock;
        services.animations = &m_driver;
        services.icons = &m_dock->icons;
        services.overlay = m_overlay.get();
        services.hideWindowPreviews = [this] { ++previewHides; };
        services.hasDockWindow = [dockWindow] { return dockWindow; };
        services.isButtonUp = [this] { return buttonUp; };
        m_drag = std::make_unique<DockDragController>(*m_view, services);
        m_tileController = std::make_unique<DockEntryController>(*m_view, *m_dock->tiles, store(),
                                                                 m_dock->launching, TileActions{});
        m_drag->connectTo(*m_tileController);
        m_view->show();
    }

    DockEntry shown(int index) const { return m_view->shownEntries()[index]; }
    QPoint centre(int index) const { return m_view->targetFrame(shown(index).id)->center().toPoint(); }
    QPoint centreOf(const QString& id) const { return m_view->targetFrame(id)->center().toPoint(); }

    // Presses tile `index` and moves past the threshold by `start` (the drag begins there).
    void startDrag(int index, QPoint start = QPoint(5, 0))
    {
        // Where the tile is drawn now: a row that just changed may still glide.
        m_pressed = m_view->presentedFrame(shown(index).id)->center().toPoint();
        QTest::mousePress(m_view, Qt::LeftButton, {}, m_pressed);
        QTest::mouseMove(m_view, m_pressed + start);
    }
    void moveTo(const QPoint& point) { QTest::mouseMove(m_view, point); }
    void release(const QPoint& point) { QTest::mouseRelease(m_view, Qt::LeftButton, {}, point); }

    QStringList itemNames()
    {
        QStringList names;
        for (const DockItem& item : store().items()) {
            if (const auto* app = item.kind.asApp())
                names << QFileInfo(app->path).completeBaseName();
            else
                names << QStringLiteral("trash");
        }
        return names;
    }

    // Far enough from the bottom edge to be off the dock.
    double outsideY()
    {
        const double distance =
            DockDragGeometry::removalDistance(store().entries({}), store().settings(), false);
        return m_view->logicalSize().height() - distance - 2;
    }

    test::FakeSounds sounds;
    int previewHides = 0;
    bool buttonUp = false;
    DockPointer m_pointer;
    test::LateFrameClock m_frames{clock};
    AnimationDriver m_driver{m_frames};
    std::unique_ptr<DragOverlay> m_overlay;
    std::unique_ptr<test::OffscreenDock> m_dock;
    DockView* m_view = nullptr;
    RecordingWidget* m_widget = nullptr;
    std::unique_ptr<DockDragController> m_drag;
    std::unique_ptr<DockEntryController> m_tileController;
    QPoint m_pressed;
};

} // namespace

TEST_F(DockDragControllerTest, MovingFivePointsStartsTheDragAndLiftsTheIconUnderThePointer)
{
    const DockEntry b = shown(1);
    const QPoint from = centre(1);
    QTest::mousePress(m_view, Qt::LeftButton, {}, from);
    QTest::mouseMove(m_view, from + QPoint(0, -4));
    EXPECT_FALSE(m_view->drag());
    EXPECT_FALSE(DockActivity::isDockDragActive());
    EXPECT_EQ(m_overlay->panel(), nullptr);

    QTest::mouseMove(m_view, from + QPoint(0, -5));
    ASSERT_TRUE(m_view->drag());
    EXPECT_EQ(m_view->drag()->id, b.id);
    EXPECT_EQ(m_view->drag()->itemID, b.itemID);
    EXPECT_FALSE(m_view->drag()->isOutside);
    EXPECT_TRUE(DockActivity::isDockDragActive());
    EXPECT_EQ(previewHides, 1);
    ASSERT_NE(m_overlay->panel(), nullptr);
    EXPECT_TRUE(m_overlay->isShown());
    EXPECT_EQ(m_overlay->panel()->size(), QSize(260, 220));
    EXPECT_TRUE(m_overlay->panel()->windowFlags().testFlag(Qt::WindowTransparentForInput));
    auto* lifted = qobject_cast<DraggedItemView*>(m_overlay->content());
    ASSERT_NE(lifted, nullptr);
    EXPECT_TRUE(lifted->isLive());
    const QPoint mouse = m_view->mapToGlobal(from + QPoint(0, -5));
    EXPECT_EQ(m_overlay->panel()->geometry().center(), DragOverlay::frameAt(mouse).center());
    EXPECT_EQ(DragOverlay::frameAt(mouse).topLeft(), mouse - QPoint(130, 110));

    // The panel follows the pointer.
    moveTo(from + QPoint(40, -20));
    EXPECT_EQ(m_overlay->panel()->pos(), m_view->mapToGlobal(from + QPoint(40, -20)) - QPoint(130, 110));
    // The dragged tile's slot stays, drawn empty, and no tile shows its label.
    release(from + QPoint(40, -20));
}

TEST_F(DockDragControllerTest, DraggingAlongTheDockReordersLiveAndCommitsOnRelease)
{
    const QString a = shown(0).id;
    // Right of the first tile's own centre, its slot moves past the second tile.
    const QPoint secondCentre = centre(1);
    startDrag(0);
    ASSERT_TRUE(m_view->drag());
    EXPECT_EQ(m_view->drag()->targetIndex, 1);
    EXPECT_EQ(m_view->shownEntries()[1].id, a);
    moveTo(secondCentre);
    EXPECT_EQ(m_view->drag()->targetIndex, 2);
    EXPECT_EQ(m_view->shownEntries()[2].id, a);
    moveTo(secondCentre - QPoint(1, 0));
    EXPECT_EQ(m_view->drag()->targetIndex, 1);
    EXPECT_EQ(itemNames(), (QStringList{"a", "b", "c", "d", "trash"}));

    // No dock window: committed at once, the overlay put away at once.
    release(secondCentre - QPoint(1, 0));
    EXPECT_EQ(itemNames(), (QStringList{"b", "a", "c", "d", "trash"}));
    EXPECT_FALSE(m_view->drag());
    EXPECT_FALSE(DockActivity::isDockDragActive());
    EXPECT_FALSE(DragVisual::shared().isOutside());
    EXPECT_FALSE(m_overlay->isShown());
    EXPECT_EQ(m_overlay->content(), nullptr);
    EXPECT_TRUE(sounds.played().isEmpty());
}

TEST_F(DockDragControllerTest, SettleGlidesTheIconOntoItsSlotBeforeTheCommit)
{
    makeDock(false, true);
    const QString a = shown(0).id;
    // The second slot's centre: past the second and the third tile's centres in the row
    // measured without the dragged tile.
    const QPoint target = centre(1);
    startDrag(0);
    moveTo(target);
    ASSERT_EQ(m_view->drag()->targetIndex, 2);
    auto* lifted = qobject_cast<DraggedItemView*>(m_overlay->content());
    ASSERT_NE(lifted, nullptr);
    const double lift = store().settings().iconSize * DraggedItemView::liftFactor(store().settings());
    EXPECT_DOUBLE_EQ(lifted->iconEdge(), lift);
    release(target);

    ASSERT_TRUE(m_view->drag());
    EXPECT_TRUE(m_view->drag()->isSettling);
    EXPECT_TRUE(DockActivity::isDockDragActive());
    const QRectF slot = *m_view->frameStore().frame(a);
    ASSERT_TRUE(DragVisual::shared().settleSize());
    EXPECT_DOUBLE_EQ(*DragVisual::shared().settleSize(), std::min(slot.width(), slot.height()));
    EXPECT_TRUE(m_overlay->isAnimating());
    // Settling takes no pointer movement.
    moveTo(centre(4));
    EXPECT_EQ(m_view->drag()->targetIndex, 2);
    EXPECT_EQ(itemNames(), (QStringList{"a", "b", "c", "d", "trash"}));

    clock.advance(120);
    EXPECT_TRUE(m_view->drag());
    clock.advance(150);
    EXPECT_EQ(itemNames(), (QStringList{"b", "c", "a", "d", "trash"}));
    EXPECT_FALSE(m_view->drag());
    EXPECT_FALSE(DockActivity::isDockDragActive());
    // The icon shrank to the slot and lost its shadow; the panel sits on the slot until the
    // next turn of the event loop hides it.
    EXPECT_NEAR(lifted->iconEdge(), std::min(slot.width(), slot.height()), 0.5);
    EXPECT_NEAR(lifted->shadowOpacity(), 0, 0.01);
    EXPECT_EQ(m_overlay->panel()->pos(), DragOverlay::frameAt(m_view->mapToGlobal(slot.center())).topLeft());
    EXPECT_TRUE(m_overlay->isShown());
    ASSERT_TRUE(test::waitUntil([&] { return !m_overlay->isShown(); }));
    EXPECT_EQ(m_overlay->content(), nullptr);
    // The settle size stays until the next drag starts.
    EXPECT_TRUE(DragVisual::shared().settleSize());
    startDrag(0);
    EXPECT_FALSE(DragVisual::shared().settleSize());
}

TEST_F(DockDragControllerTest, TileDraggedOffTheDockIsRemovedInAPuff)
{
    const DockEntry b = shown(1);
    startDrag(1, QPoint(0, -5));
    auto* lifted = qobject_cast<DraggedItemView*>(m_overlay->content());
    ASSERT_NE(lifted, nullptr);
    const QPoint off(centre(1).x(), qFloor(outsideY()));
    moveTo(off);
    ASSERT_TRUE(m_view->drag());
    EXPECT_TRUE(m_view->drag()->isOutside);
    EXPECT_TRUE(DragVisual::shared().isOutside());
    // The slot closes: the row is as long as without the tile.
    EXPECT_TRUE(m_view->targetFrame(b.id)->width() == 0);
    clock.advance(1000);
    EXPECT_TRUE(lifted->isOutside());
    EXPECT_NEAR(lifted->iconOpacity(), 0.6, 0.01);
    EXPECT_NEAR(lifted->iconScale(), 0.88, 0.01);

    // Back within the removal distance and out again.
    moveTo(off + QPoint(0, 4));
    EXPECT_FALSE(m_view->drag()->isOutside);
    EXPECT_FALSE(DragVisual::shared().isOutside());
    moveTo(off);

    release(off);
    EXPECT_EQ(sounds.played(), QStringList{QStringLiteral("poof item off dock")});
    EXPECT_EQ(itemNames(), (QStringList{"a", "c", "d", "trash"}));
    EXPECT_FALSE(m_view->drag());
    EXPECT_FALSE(DockActivity::isDockDragActive());
    EXPECT_FALSE(DragVisual::shared().isOutside());
    EXPECT_NE(qobject_cast<PoofView*>(m_overlay->content()), nullptr);
    EXPECT_EQ(m_overlay->panel()->geometry().center(),
              DragOverlay::frameAt(m_view->mapToGlobal(off)).center());
    DockPanel* panel = m_overlay->panel();
    clock.advance(599);
    EXPECT_TRUE(m_overlay->isShown());
    clock.advance(1);
    EXPECT_FALSE(m_overlay->isShown());
    EXPECT_EQ(m_overlay->content(), nullptr);
    // The panel is kept for the next drag.
    startDrag(0);
    EXPECT_EQ(m_overlay->panel(), panel);
}

TEST_F(DockDragControllerTest, DragStartedWithinThePuffKeepsItsLiftedIcon)
{
    startDrag(1, QPoint(0, -5));
    const QPoint off(centre(1).x(), qFloor(outsideY()));
    moveTo(off);
    release(off);
    ASSERT_NE(qobject_cast<PoofView*>(m_overlay->content()), nullptr);
    clock.advance(300);
    startDrag(0);
    ASSERT_TRUE(m_view->drag());
    ASSERT_NE(qobject_cast<DraggedItemView*>(m_overlay->content()), nullptr)
        << (m_overlay->content() ? m_overlay->content()->metaObject()->className() : "none");
    clock.advance(400);
    EXPECT_TRUE(m_overlay->isShown());
    EXPECT_NE(qobject_cast<DraggedItemView*>(m_overlay->content()), nullptr);
    EXPECT_TRUE(m_view->drag());
}

TEST_F(DockDragControllerTest, DragWhoseEndNeverArrivesSettlesBackWithoutStoring)
{
    const QStringList before = itemNames();
    takeSaves();
    startDrag(0);
    moveTo(centre(3));
    ASSERT_TRUE(m_view->drag());
    // The panel goes away under the gesture: no release will come.
    m_view->hide();
    EXPECT_FALSE(m_view->drag());
    EXPECT_FALSE(DockActivity::isDockDragActive());
    EXPECT_FALSE(m_overlay->isShown());
    EXPECT_EQ(itemNames(), before);
    EXPECT_EQ(takeSaves(), 0);

    // The real dock tracks no moves without a button, so a lost release shows only in the
    // server's button state. A single reading may be a release still on its way; the second
    // one ends the drag.
    m_view->show();
    startDrag(0);
    clock.advance(600);
    ASSERT_TRUE(m_view->drag());
    buttonUp = true;
    clock.advance(DockDragController::buttonCheckMs);
    EXPECT_TRUE(m_view->drag());
    clock.advance(DockDragController::buttonCheckMs);
    EXPECT_FALSE(m_view->drag());
    EXPECT_FALSE(DockActivity::isDockDragActive());
    EXPECT_EQ(itemNames(), before);
    release(m_pressed + QPoint(5, 0));
    buttonUp = false;

    // The dragged tile's item is removed elsewhere mid-drag; the release still ends the drag.
    const QUuid a = *shown(0).itemID;
    startDrag(0, QPoint(0, -5));
    store().removeItem(a);
    release(m_pressed + QPoint(30, -5));
    EXPECT_FALSE(m_view->drag());
    EXPECT_FALSE(DockActivity::isDockDragActive());
    EXPECT_EQ(itemNames(), (QStringList{"b", "c", "d", "trash"}));
}

TEST_F(DockDragControllerTest, RunningAppDroppedBeforeTheSeparatorIsPinned)
{
    const QString x = appPath("x");
    const QList<DockEntry> entries = store().entries({x});
    qsizetype runIndex = -1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].id == QStringLiteral("run:") + x)
            runIndex = i;
    }
    ASSERT_GE(runIndex, 0);
    const DockEntry running = entries[runIndex];
    const QSizeF size = m_view->logicalSize();
    // The pointer along the dock that gives drop index `k`.
    const auto pointerFor = [&](int k) {
        for (double along = 0; along < size.width(); along += 0.5) {
            if (DockDragGeometry::dropIndex(entries, running, store().settings(), false, along,
                                            size.width()) == k)
                return along;
        }
        ADD_FAILURE() << "no pointer for index " << k;
        return 0.0;
    };
    const auto dragTo = [&](int k, double y) {
        const QPointF at(pointerFor(k), y);
        m_drag->handleDragChanged(running, entries, DockPosition::bottom, at, size);
        return at;
    };

    // However far off the dock, a running app is never marked for removal.
    const double y = size.height() - 20;
    dragTo(1, y);
    m_drag->handleDragChanged(running, entries, DockPosition::bottom, QPointF(pointerFor(3), -1000), size);
    ASSERT_TRUE(m_view->drag());
    EXPECT_FALSE(m_view->drag()->isOutside);
    EXPECT_FALSE(m_view->drag()->itemID);
    // Three pinned tiles before the drop point: pinned at item index 3.
    const QPointF at = dragTo(3, y);
    m_drag->handleDragEnded(running, entries, at);
    EXPECT_EQ(itemNames(), (QStringList{"a", "b", "c", "x", "d", "trash"}));
    EXPECT_FALSE(DockActivity::isDockDragActive());

    // Dropped among the running apps (after the separator): nothing changes.
    store().removeApp(x);
    takeSaves();
    const QPointF after = dragTo(static_cast<int>(runIndex), y);
    m_drag->handleDragEnded(running, entries, after);
    EXPECT_EQ(itemNames(), (QStringList{"a", "b", "c", "d", "trash"}));
    EXPECT_EQ(takeSaves(), 0);
    EXPECT_FALSE(m_view->drag());
}

// The tick feeds the pointer and the gesture comes as mouse events; on a loaded machine, or in a
// process held with SIGSTOP, both come in one turn, late, or (a clock stepped back) stamped before
// the frame shown last. Whatever the gaps, while a tile is dragged 270 pt off the dock, held there
// and brought back, no tile grows past the magnification or shrinks below its size, none leaves
// the view, the lifted icon stays within its panel, and nothing is printed.
TEST_F(DockDragControllerTest, LateFramesNeverBlowATileUpWhileItGoesOffTheDockAndBack)
{
    store().mutateSettings([](DockSettings& settings) {
        settings.magnification = true;
        settings.magnificationScale = 2;
    });
    makeDock(false);
    const PrintedMessages printed;
    const double largest = store().settings().magnificationScale;
    const QRectF inView(QPointF(0, 0), m_view->logicalSize());
    // Over the panel, which the view fills, the tick feeds the pointer; off it, none.
    const auto feed = [&](const QPoint& at) {
        m_pointer.update(inView.contains(at) ? std::optional<QPointF>(at) : std::nullopt);
    };
    const struct {
        const char* name;
        qint64 ms; // passes without a frame between two events
    } gaps[] = {{"frames on time", 0},
                {"a loaded machine", 90},
                {"held with SIGSTOP", 400},
                {"held for seconds", 5000},
                {"a clock stepped back", -40}};
    for (const auto& gap : gaps) {
        SCOPED_TRACE(gap.name);
        double highest = 1;
        double lowest = 1;
        double widest = 0;
        double edge = 0;
        int outside = 0;
        const auto look = [&] {
            for (const DockEntry& entry : m_view->shownEntries()) {
                const double scale = m_view->presentedScale(entry.id);
                highest = std::max(highest, scale);
                lowest = std::min(lowest, scale);
                const QRectF frame = *m_view->presentedFrame(entry.id);
                widest = std::max(widest, frame.width());
                if (!frame.isEmpty() && !inView.contains(frame))
                    ++outside;
            }
            if (const auto* lifted = qobject_cast<DraggedItemView*>(m_overlay->content()))
                edge = std::max(edge, lifted->iconEdge());
        };
        // The tick of a turn, then the gesture's event, then the next frame.
        const auto event = [&](const QPoint& at, const std::function<void()>& deliver) {
            m_frames.skip(gap.ms);
            feed(at);
            deliver();
            look();
            clock.advance(16);
            look();
        };
        const QPoint home = centre(1);
        const QPoint next = centre(2);
        event(home, [&] { QTest::mousePress(m_view, Qt::LeftButton, {}, home); });
        for (int i = 1; i <= 6; ++i) {
            const QPoint at = home - QPoint(0, 45 * i);
            event(at, [&] { moveTo(at); });
        }
        ASSERT_TRUE(m_view->drag());
        EXPECT_TRUE(m_view->drag()->isOutside);
        for (int i = 0; i < 4; ++i) {
            m_frames.skip(gap.ms);
            clock.advance(16);
            look();
        }
        const QPoint top = home - QPoint(0, 270);
        for (int i = 1; i <= 6; ++i) {
            const QPoint at = top + (next - top) * i / 6;
            event(at, [&] { moveTo(at); });
        }
        ASSERT_TRUE(m_view->drag());
        EXPECT_FALSE(m_view->drag()->isOutside);
        // Drawn as it is now: the row and the lifted icon.
        EXPECT_FALSE(m_view->grab().isNull());
        auto* lifted = qobject_cast<DraggedItemView*>(m_overlay->content());
        ASSERT_NE(lifted, nullptr);
        EXPECT_FALSE(lifted->grab().isNull());
        event(next, [&] { release(next); });
        clock.advance(2000);
        look();
        EXPECT_FALSE(m_view->drag());
        EXPECT_LE(highest, largest);
        EXPECT_GE(lowest, 1);
        EXPECT_EQ(outside, 0) << "frames outside the view; the widest was " << widest;
        EXPECT_LE(edge, DragOverlay::size.height());
    }
    // The offscreen platform says it cannot raise the overlay; nothing else may be said.
    const QStringList said = printed.messages().filter(
        QRegularExpression(QStringLiteral("^(?!This plugin does not support raise)")));
    EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
}

TEST_F(DockDragControllerTest, OnlyOneDragAtATimeAndNeverTheAutomaticSeparator)
{
    const QList<DockEntry> entries = store().entries({appPath("x")});
    for (const DockEntry& entry : entries) {
        const bool expected = entry.id != QStringLiteral("auto-separator");
        EXPECT_EQ(DockDragController::isDraggable(entry), expected) << entry.id.toStdString();
    }
    DockEntry separator;
    separator.id = QStringLiteral("auto-separator");
    separator.content = DockEntry::Content::separator();
    const QSizeF size = m_view->logicalSize();
    m_drag->handleDragChanged(separator, entries, DockPosition::bottom, QPointF(10, 10), size);
    EXPECT_FALSE(m_view->drag());
    // The end of a gesture that started no drag is ignored.
    m_drag->handleDragEnded(shown(0), m_view->entries(), QPointF(10, 10));
    EXPECT_FALSE(m_view->drag());

    startDrag(0);
    const DockDrag first = *m_view->drag();
    m_drag->handleDragChanged(shown(3), m_view->entries(), DockPosition::bottom, QPointF(centre(0)), size);
    m_drag->handleDragEnded(shown(3), m_view->entries(), QPointF(centre(0)));
    EXPECT_EQ(*m_view->drag(), first);
    EXPECT_EQ(itemNames(), (QStringList{"a", "b", "c", "d", "trash"}));
}

TEST_F(DockDragControllerTest, SettingsPreviewDrawsTheIconAndThePuffInsideItself)
{
    makeDock(true);
    startDrag(1, QPoint(0, -5));
    EXPECT_EQ(m_overlay->panel(), nullptr);
    DraggedItemView* lifted = m_drag->draggedItemView();
    ASSERT_NE(lifted, nullptr);
    EXPECT_FALSE(lifted->isLive());
    EXPECT_EQ(m_view->dragLocation(), QPointF(m_pressed + QPoint(0, -5)));
    const QPoint off(centre(1).x(), qFloor(outsideY()));
    moveTo(off);
    EXPECT_TRUE(lifted->isOutside());
    EXPECT_EQ(m_view->dragLocation(), QPointF(off));

    release(off);
    EXPECT_EQ(m_overlay->panel(), nullptr);
    ASSERT_EQ(m_view->poofs().size(), 1);
    EXPECT_EQ(m_view->poofs()[0].location, QPointF(off));
    EXPECT_EQ(sounds.played(), QStringList{QStringLiteral("poof item off dock")});
    EXPECT_EQ(itemNames(), (QStringList{"a", "c", "d", "trash"}));
    const QImage drawn = m_view->grab().toImage();
    EXPECT_GT(qAlpha(drawn.pixel(off)), 0) << "the puff is drawn in the view";
    clock.advance(600);
    EXPECT_TRUE(m_view->poofs().isEmpty());

    // Released on the dock, the icon glides to its slot's centre, then the move is stored.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(m_view, &leave);
    const QPoint target = centre(1);
    startDrag(0);
    moveTo(target);
    const QString a = m_view->drag()->id;
    EXPECT_EQ(m_view->drag()->targetIndex, 2);
    release(target);
    const QPointF slot = m_view->frameStore().frame(a)->center();
    EXPECT_TRUE(m_view->drag()->isSettling);
    clock.advance(150);
    EXPECT_EQ(itemNames(), (QStringList{"a", "c", "d", "trash"}));
    EXPECT_LT(std::hypot(m_view->dragLocation().x() - slot.x(), m_view->dragLocation().y() - slot.y()),
              std::hypot(target.x() - slot.x(), target.y() - slot.y()));
    clock.advance(150);
    EXPECT_EQ(itemNames(), (QStringList{"c", "d", "a", "trash"}));
    EXPECT_FALSE(m_view->drag());
    EXPECT_FALSE(DockActivity::isDockDragActive());
    EXPECT_EQ(m_overlay->panel(), nullptr);
}

TEST(DraggedItemViewTest, LiftFactorFollowsMagnification)
{
    struct Row {
        bool magnification;
        double scale;
        double expected;
    };
    for (const Row& row : {Row{false, 2, 1.15}, Row{true, 2, 1.5}, Row{true, 1.3, 1.3}}) {
        DockSettings settings;
        settings.magnification = row.magnification;
        settings.magnificationScale = row.scale;
        EXPECT_DOUBLE_EQ(DraggedItemView::liftFactor(settings), row.expected);
    }
}

TEST_F(DockDragControllerTest, WidgetIsLiftedAsASquareCompactOnASideDock)
{
    DockSettings settings = store().settings();
    settings.position = DockPosition::left;
    settings.magnification = false;
    DockDrag drag;
    drag.id = QStringLiteral("w");
    drag.content = DockEntry::Content::widget(WidgetKind::network);
    for (const bool live : {true, false}) {
        DraggedItemView lifted(drag, settings, live, *m_dock->tiles, m_dock->icons, m_driver);
        QImage image(260, 220, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        lifted.paintAt(painter, QPointF(130, 110));
        painter.end();
        ASSERT_NE(m_widget, nullptr);
        const double edge = settings.iconSize * 1.15;
        EXPECT_NEAR(m_widget->lastFrame.width(), edge, 1e-9);
        EXPECT_NEAR(m_widget->lastFrame.height(), edge, 1e-9);
        EXPECT_TRUE(m_widget->lastParams.compact);
        EXPECT_DOUBLE_EQ(m_widget->lastParams.widthScale, 1);
    }
}

TEST(PoofViewTest, ParticlesFlyOutClockwiseWhileTheCoreSwellsAndFades)
{
    const PoofView::Layer first = PoofView::particle(0, 0);
    EXPECT_NEAR(first.offset.x(), 6, 1e-9);
    EXPECT_NEAR(first.offset.y(), 0, 1e-9);
    EXPECT_NEAR(first.diameter, 14 * 1.1, 1e-9);
    EXPECT_NEAR(first.alpha, 0.9, 1e-9);
    const PoofView::Layer last = PoofView::particle(0, 1);
    EXPECT_NEAR(last.offset.x(), 34, 1e-9);
    EXPECT_NEAR(last.diameter, 14 * 0.3, 1e-9);
    EXPECT_NEAR(last.blur, 3, 1e-9);
    EXPECT_NEAR(last.alpha, 0, 1e-9);
    // 36° per particle towards the bottom of the screen.
    const PoofView::Layer third = PoofView::particle(2, 1);
    EXPECT_NEAR(third.offset.x(), 34 * std::cos(2 * std::numbers::pi / 5), 1e-9);
    EXPECT_GT(third.offset.y(), 0);
    EXPECT_NEAR(PoofView::core(0).diameter, 22, 1e-9);
    EXPECT_NEAR(PoofView::core(0).alpha, 0.85, 1e-9);
    EXPECT_NEAR(PoofView::core(1).diameter, 50, 1e-9);
    EXPECT_NEAR(PoofView::core(1).alpha, 0, 1e-9);
    // Ease-out over half a second.
    EXPECT_DOUBLE_EQ(PoofView::progressAt(0), 0);
    EXPECT_GT(PoofView::progressAt(0.25), 0.5);
    EXPECT_DOUBLE_EQ(PoofView::progressAt(0.5), 1);
}

// The remove label offers what a release would do: once the tile is back within the removal
// distance it is gone from the very next picture, whether the frames came on time or the last
// one came late (the spring to the outside look then finished unseen, and its way back would
// show the label whole).
TEST_F(DockDragControllerTest, RemoveLabelGoesTheMomentTheTileIsBackWhateverTheFrames)
{
    const struct {
        const char* name;
        qint64 ms; // passes without a frame while the tile is off the dock
    } gaps[] = {{"frames on time", 0}, {"a loaded machine", 90}, {"held with SIGSTOP", 400}};
    for (const auto& gap : gaps) {
        SCOPED_TRACE(gap.name);
        startDrag(1, QPoint(0, -5));
        auto* lifted = qobject_cast<DraggedItemView*>(m_overlay->content());
        ASSERT_NE(lifted, nullptr);
        // Painted pixels below the icon and its shadow: only the label lies there.
        const auto belowIcon = [&] {
            const QImage picture = lifted->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            const double top = picture.height() / 2.0 / picture.devicePixelRatio() +
                               lifted->iconOffset().y() + lifted->iconEdge() / 2 + 6 + 10 + 2;
            int drawn = 0;
            for (int y = qCeil(top * picture.devicePixelRatio()); y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x)
                    drawn += qAlpha(picture.pixel(x, y)) > 0;
            }
            return drawn;
        };
        const QPoint off(centre(1).x(), qFloor(outsideY()));
        moveTo(off);
        for (int frame = 0; frame < 3; ++frame)
            clock.advance(16);
        m_frames.skip(gap.ms);
        if (gap.ms == 0)
            clock.advance(400);
        EXPECT_GT(lifted->removeLabelProgress(), 0.8);
        EXPECT_GT(belowIcon(), 100) << "the label is drawn below the icon";

        moveTo(off + QPoint(0, 4));
        ASSERT_FALSE(m_view->drag()->isOutside);
        for (int frame = 0; frame < 30; ++frame) {
            SCOPED_TRACE(frame);
            EXPECT_EQ(lifted->removeLabelProgress(), 0);
            ASSERT_EQ(belowIcon(), 0);
            clock.advance(16);
        }
        release(off + QPoint(0, 4));
        clock.advance(2000);
        ASSERT_FALSE(m_view->drag());
    }
    // Released within the removal distance every time: nothing was removed.
    EXPECT_EQ(store().items().size(), 5);
}
