// Dragging tiles on the real dock under a real X server with openbox, the pointer driven by
// xdotool: a pinned tile moved two slots along the dock, one dragged off the dock and removed
// in a puff, and a running xterm dragged in front of the separator, which pins it. What the
// store saved is read back from the defaults file on disk, and the lifted icon and the puff
// half-way are written as screenshots next to the test.
#include "animation/AnimationDriver.h"
#include "dock/drag/DockDragController.h"
#include "dock/drag/DragOverlay.h"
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
#include "dock/view/DockWindowController.h"
#include "dock/view/TileActions.h"
#include "model/DockGeometry.h"
#include "model/DockStore.h"
#include "platform/Clock.h"
#include "platform/files/Defaults.h"
#include "platform/linux/gio/GioAppCatalog.h"
#include "platform/linux/kernel/ProcProcessTable.h"
#include "platform/linux/x11/XcbWindowSystem.h"
#include "system/LaunchAnimator.h"
#include "system/RunningAppsMonitor.h"

#include "FakeSounds.h"
#include "QtGTestPrinters.h"
#include "dock/drag/RealDragServices.h"
#include "dock/view/RealDockFixture.h"
#include "system/RealAppsFixture.h"

#include "PointerDrive.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace orvik;
using orvik::test::waitUntil;

namespace {

// Moves in steps, as a hand would, so the dock sees the way and not only the end.
bool glide(const QPointF& from, const QPointF& to, int steps)
{
    for (int i = 1; i <= steps; ++i) {
        if (!test::movePointer((from + (to - from) * i / steps).toPoint()))
            return false;
    }
    return true;
}

class DockDragIntegrationTest : public test::RealAppsFixture {
protected:
    void SetUp() override
    {
        RealAppsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* name : {"one", "two", "three", "four"})
            write(QStringLiteral("orvik-test-%1.desktop").arg(QLatin1String(name)),
                  QByteArray("Name=") + name + "\nExec=true\n");
        m_store = std::make_unique<DockStore>(storeServices());
        m_store->setAppPathNormalizer([](const QString& path) { return path; });
        QList<DockItem> items;
        for (const char* name : {"one", "two", "three", "four"})
            items << DockItem::make(DockItem::Kind::app(fixture(name)));
        items << DockItem::make(DockItem::Kind::trash());
        m_store->setItems(items);
        DockSettings settings = m_store->settings();
        settings.magnification = false; // the tiles hold still under the pointer
        m_store->setSettings(settings);
    }

    void TearDown() override
    {
        if (m_dock)
            test::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        m_drag = nullptr;
        m_dock.reset();
        m_overlay.reset();
        m_store.reset();
        RealAppsFixture::TearDown();
    }

    static QString fixture(const char* name)
    {
        return applications() + QStringLiteral("/orvik-test-%1.desktop").arg(QLatin1String(name));
    }

    // The dock as the program builds it, with its own overlay and a recording sound player.
    void showDock()
    {
        DockWindowController::Services services = test::realDockServices(*m_store, m_pointer, m_animations);
        services.running = &m_monitor;
        m_dock = std::make_unique<DockWindowController>(services);
        DockView& view = m_dock->view();

        DockEntryView::Sources sources;
        sources.icons = &m_icons;
        auto tiles = std::make_unique<DockEntryView>(sources, m_animations);
        DockEntryView& tileView = *tiles;
        view.setTilePainter(std::move(tiles));
        auto* tileController =
            new DockEntryController(view, tileView, *m_store, m_launching, TileActions{}, &view);

        m_overlay = std::make_unique<DragOverlay>(m_animations, platform::Clock::system());
        const DockDragController::Services drag =
            test::realDragServices(*m_store, m_sounds, m_animations, m_icons, *m_overlay);
        m_drag = new DockDragController(view, drag, &view);
        m_drag->connectTo(*tileController);
        m_dock->showPanel();
    }

    bool awaitPlacedPanel()
    {
        return waitUntil([&] {
            const std::optional<QRect> frame = m_dock->frame(false);
            return frame && m_dock->panel().isVisible() && m_dock->panel().windowHandle() &&
                   m_dock->panel().windowHandle()->isExposed() &&
                   m_dock->panel().mapToGlobal(QPoint()) == frame->topLeft() && !m_dock->view().isAnimating();
        });
    }

    DockView& view() const { return m_dock->view(); }

    QPointF screenCentre(const QString& id) const
    {
        return view().mapToGlobal(view().targetFrame(id)->center());
    }

    // A screen point along the dock at which the drag of `dragged` gets drop index `index`,
    // `rise` points above the tiles' centre line.
    QPointF pointForIndex(const DockEntry& dragged, int index, double rise = 0) const
    {
        const QList<DockEntry> entries = view().entries();
        const QSizeF size = view().logicalSize();
        const double y = view().targetFrame(dragged.id)->center().y() - rise;
        // The middle of the run of pointer positions that give `index`.
        double first = -1;
        double last = -1;
        for (double x = 0; x < size.width(); x += 1) {
            if (DockDragGeometry::dropIndex(entries, dragged, m_store->settings(), false, x, size.width()) ==
                index) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        EXPECT_GE(first, 0) << "no pointer gives index " << index;
        return view().mapToGlobal(QPointF((first + last) / 2, y));
    }

    DockEntry shownEntry(const QString& id) const
    {
        for (const DockEntry& entry : view().shownEntries()) {
            if (entry.id == id)
                return entry;
        }
        ADD_FAILURE() << "no tile " << id.toStdString();
        return {};
    }

    // The items as saved in the defaults file ("orvik.cbor"), read by a second reader.
    QStringList storedItems()
    {
        defaults.flush();
        platform::Defaults reader(config.path());
        const QJsonArray items = QJsonDocument::fromJson(reader.data(DockStore::itemsKey)).array();
        static const QRegularExpression desktop(QStringLiteral("orvik-test-([a-z]+)\\.desktop"));
        QStringList names;
        for (const QJsonValue& item : items) {
            const QString kind =
                QString::fromUtf8(QJsonDocument(item.toObject().value(QStringLiteral("kind")).toObject())
                                      .toJson(QJsonDocument::Compact));
            const QRegularExpressionMatch match = desktop.match(kind);
            names << (match.hasMatch() ? match.captured(1) : QStringLiteral("trash"));
        }
        return names;
    }

    // The overlay as it is drawn now, over a dark desktop so the white puff shows.
    void saveOverlay(const char* name) const
    {
        QWidget* panel = m_overlay->panel();
        QImage image(panel->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(40, 44, 52));
        panel->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        image.save(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name));
    }

    platform::XcbWindowSystem m_windows;
    platform::GioAppCatalog m_catalog;
    platform::ProcProcessTable m_processes;
    LaunchAnimator m_launching{platform::Clock::system(), [] { return true; }};
    RunningAppsMonitor m_monitor{m_windows, m_catalog, m_processes, m_launching,
                                 QCoreApplication::applicationPid()};
    test::FakeSounds m_sounds;
    DockPointer m_pointer;
    AnimationDriver m_animations{platform::Clock::system()};
    IconCache m_icons{IconCache::Sources{}};
    std::unique_ptr<DockStore> m_store;
    std::unique_ptr<DragOverlay> m_overlay;
    std::unique_ptr<DockWindowController> m_dock;
    DockDragController* m_drag = nullptr;
};

} // namespace

TEST_F(DockDragIntegrationTest, PinnedTileDraggedTwoSlotsRightIsStoredThere)
{
    showDock();
    ASSERT_TRUE(awaitPlacedPanel());
    ASSERT_EQ(storedItems(), (QStringList{"one", "two", "three", "four", "trash"}));
    const DockEntry one = view().shownEntries().first();

    const QPointF start = screenCentre(one.id);
    const QPointF target = pointForIndex(one, 2);
    ASSERT_TRUE(test::pressAndGlide(start.toPoint(), target.toPoint(), 12));
    ASSERT_TRUE(waitUntil([&] { return view().drag() && view().drag()->targetIndex == 2; }))
        << (view().drag() ? view().drag()->targetIndex : -1);
    EXPECT_TRUE(DockActivity::isDockDragActive());
    EXPECT_TRUE(m_overlay->isShown());
    EXPECT_NE(qobject_cast<DraggedItemView*>(m_overlay->content()), nullptr);
    // The overlay stands over the pointer, and the pointer reaches through it to the dock.
    EXPECT_TRUE(waitUntil([&] { return m_overlay->panel()->geometry().contains(QCursor::pos()); }));
    saveOverlay("dock-drag-lifted.png");
    view().grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/dock-drag-reorder.png"));

    ASSERT_TRUE(test::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    ASSERT_TRUE(waitUntil([&] { return !view().drag(); }));
    EXPECT_EQ(storedItems(), (QStringList{"two", "three", "one", "four", "trash"}));
    EXPECT_FALSE(DockActivity::isDockDragActive());
    EXPECT_TRUE(waitUntil([&] { return !m_overlay->isShown(); }));
    EXPECT_TRUE(m_sounds.played().isEmpty());
}

TEST_F(DockDragIntegrationTest, TileDraggedOffTheDockVanishesInAPuff)
{
    showDock();
    ASSERT_TRUE(awaitPlacedPanel());
    const DockEntry two = view().shownEntries()[1];
    const double removal = DockDragGeometry::removalDistance(view().entries(), m_store->settings(), false);
    const QPointF start = screenCentre(two.id);
    // Off the dock: farther from the view's bottom edge than the removal distance.
    const QPointF off(start.x(), view().mapToGlobal(QPointF(0, view().height())).y() - removal - 30);

    ASSERT_TRUE(test::pressAndGlide(start.toPoint(), off.toPoint(), 12));
    ASSERT_TRUE(waitUntil([&] { return view().drag() && view().drag()->isOutside; }));
    ASSERT_TRUE(waitUntil([&] {
        auto* lifted = qobject_cast<DraggedItemView*>(m_overlay->content());
        return lifted && lifted->outsideProgress() > 0.99 && std::abs(lifted->outsideProgress() - 1) < 0.01;
    }));
    saveOverlay("dock-drag-remove.png");

    ASSERT_TRUE(test::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<PoofView*>(m_overlay->content()) != nullptr; }));
    const QPointer<PoofView> puff = qobject_cast<PoofView*>(m_overlay->content());
    // Half-way through the puff.
    ASSERT_TRUE(waitUntil([&] { return !puff || puff->progress() >= 0.5; }, 2000));
    ASSERT_TRUE(puff);
    saveOverlay("dock-drag-puff.png");
    EXPECT_EQ(m_sounds.played(), QStringList{QString::fromLatin1(DockDragController::removalSound)});
    EXPECT_EQ(storedItems(), (QStringList{"one", "three", "four", "trash"}));
    EXPECT_FALSE(DockActivity::isDockDragActive());
    // Gone 0.6 s after the release.
    EXPECT_TRUE(waitUntil([&] { return !m_overlay->isShown(); }, 3000));
}

TEST_F(DockDragIntegrationTest, RunningAppDraggedBeforeTheSeparatorIsPinned)
{
    showDock();
    ASSERT_TRUE(awaitPlacedPanel());
    start(QStringLiteral("xterm"));
    const QString runId = QStringLiteral("run:") + xterm();
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const DockEntry& entry : view().shownEntries()) {
                if (entry.id == runId)
                    return true;
            }
            return false;
        },
        10000))
        << "xterm never showed up in the dock";
    ASSERT_TRUE(awaitPlacedPanel());
    const DockEntry running = shownEntry(runId);
    const QPointF from = screenCentre(runId);
    // Between the second and the third pinned tile.
    const QPointF target = pointForIndex(running, 2);

    ASSERT_TRUE(test::pressAndGlide(from.toPoint(), (target + QPointF(0, -200)).toPoint(), 6));
    // Far off the dock, a running app is still no candidate for removal.
    ASSERT_TRUE(waitUntil([&] { return view().drag() && view().drag()->id == runId; }));
    EXPECT_FALSE(view().drag()->isOutside);
    ASSERT_TRUE(glide(target + QPointF(0, -200), target, 6));
    ASSERT_TRUE(waitUntil([&] { return view().drag() && view().drag()->targetIndex == 2; }));
    ASSERT_TRUE(test::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    ASSERT_TRUE(waitUntil([&] { return !view().drag(); }));

    QStringList stored;
    EXPECT_TRUE(waitUntil([&] {
        stored = storedItems();
        return stored.size() == 6;
    }));
    // The xterm fixture is named after the program, not one of the numbered ones.
    EXPECT_EQ(stored, (QStringList{"one", "two", "xterm", "three", "four", "trash"}))
        << stored.join(u',').toStdString();
    EXPECT_FALSE(DockActivity::isDockDragActive());
}
