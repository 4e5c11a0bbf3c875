/*
 * Tests the settings window's live dock preview. The tests cover how
 * DockPreviewHero::previewLayout sizes and places a bottom dock in the area it is given, and how
 * the embedded DockView follows the store's items and settings. They check that the view magnifies
 * only under its own pointer events, paints widget tiles through the painters it is handed, and
 * draws a dragged tile above the dock. Each test builds a SettingsView from the fixture's context,
 * or from a copy with its own makePreviewDock, and keeps it in m_view, which TearDown resets
 * before the fixture tears down. setApps replaces the store's items, and the preview then shows
 * that many apps plus two more entries.
 */
#include "settings/frame/DockPreviewHero.h"
#include "dock/drag/DockDragController.h"
#include "dock/view/DockEntryController.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/DockLayout.h"
#include "dock/view/DockView.h"
#include "dock/view/TileActions.h"
#include "model/DockGeometry.h"
#include "settings/frame/SettingsView.h"
#include "system/LaunchAnimator.h"

#include "FakeSounds.h"
#include "SettingsFixture.h"
#include "XTestClient.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

class DockPreviewHeroTest : public test::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // Six apps plus the separator and the trash give the eight shown entries that the
        // store-following test expects.
        setApps(6);
    }

    void TearDown() override
    {
        // The view was built from the fixture's context and store, so it is destroyed before the
        // fixture tears those down.
        m_view.reset();
        SettingsFixture::TearDown();
    }

    void setApps(int count)
    {
        QList<DockItem> items;
        for (int i = 0; i < count; ++i)
            items << DockItem::make(
                DockItem::Kind::app(homePath() + QStringLiteral("/apps/app%1.desktop").arg(i)));
        // Every list ends with a separator and the trash, so `count` apps yield count + 2 entries
        // (6 gives 8, 36 gives 38).
        items << DockItem::make(DockItem::Kind::separator());
        items << DockItem::make(DockItem::Kind::trash());
        store().setItems(items);
    }

    DockPreviewHero& openHero()
    {
        // Each call replaces any view that is already open; the returned hero belongs to m_view.
        m_view = std::make_unique<SettingsView>(context());
        m_view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        return *m_view->hero();
    }

    // The centre of a tile's resting slot in the preview's widget coordinates.
    QPointF restingCentre(DockView& view, int index)
    {
        // Rebuilds a bottom layout from the dock's shown entries and current settings at the
        // layout's own scales. It then converts the tile's logical centre to widget pixels with
        // viewScale: a centre at logical x 100 in a dock shown at scale 0.5 lands at widget x 50.
        // `index` is not range-checked against the tiles.
        DockLayout layout;
        layout.setContent(view.shownEntries(), store().settings(), DockPosition::bottom);
        std::vector<DockLayoutTile> tiles;
        layout.place(layout.scales(), view.logicalSize(), tiles);
        return tiles[size_t(index)].frame.center() * view.viewScale();
    }

    std::unique_ptr<SettingsView> m_view;
};

} // namespace

TEST_F(DockPreviewHeroTest, LayoutFollowsTheDockSizeAndOnlyEverShrinks)
{
    // Length and thickness are measured once without magnification; each case below adds only what
    // magnification and headroom change.
    const QList<DockEntry> entries = store().entries({});
    DockSettings settings = store().settings();
    settings.iconSize = 52;
    const double length = DockGeometry::totalLength(entries, settings, false);
    const double thickness = DockGeometry::maxThickness(entries, settings, false);

    struct Case {
        bool magnification;
        double scale;
        double headroom; // added to the dock's length
    };
    // Magnification off with scale 2 shows that the scale is ignored, and on with scale 1 changes
    // nothing. On with scale 2 adds 130 to the length. The 5000 by 5000 area never forces
    // shrinking, so the scale stays 1 and the frame sits at the bottom centre.
    for (const Case& c : {Case{false, 2.0, 0.0}, Case{true, 1.0, 0.0}, Case{true, 2.0, 130.0}}) {
        settings.magnification = c.magnification;
        settings.magnificationScale = c.scale;
        const double mag = c.magnification ? c.scale : 1.0;
        const auto layout = DockPreviewHero::previewLayout(QSizeF(5000, 5000), entries, settings);
        EXPECT_NEAR(layout.natural.width(), length + c.headroom + 60, 1e-9);
        EXPECT_NEAR(layout.natural.height(),
                    settings.bottomOffset + mag * thickness + 2 * settings.padding + 64, 1e-9);
        EXPECT_EQ(layout.scale, 1.0); // never enlarged
        EXPECT_NEAR(layout.frame.bottom(), 5000, 1e-9);
        EXPECT_NEAR(layout.frame.center().x(), 2500, 1e-9);
    }

    // Too long for the width: shrunk so that 16 are left on each side, about the bottom centre.
    settings.magnification = false;
    // The unmagnified natural width, the same sum the first case checked.
    const double natural = length + 60;
    // The area is 100 px short of the natural width plus the two 16 px margins. The scale
    // therefore becomes (width − 32) / natural, and the frame spans from 16 to width − 16.
    const QSizeF narrow(natural + 32 - 100, 1000);
    auto layout = DockPreviewHero::previewLayout(narrow, entries, settings);
    EXPECT_NEAR(layout.scale, (narrow.width() - 32) / natural, 1e-9);
    EXPECT_NEAR(layout.frame.left(), 16, 1e-9);
    EXPECT_NEAR(layout.frame.right(), narrow.width() - 16, 1e-9);
    EXPECT_NEAR(layout.frame.bottom(), 1000, 1e-9);

    // Too tall for the height: shrunk to the height.
    layout = DockPreviewHero::previewLayout(QSizeF(5000, 100), entries, settings);
    EXPECT_NEAR(layout.frame.height(), 100, 1e-9);
    EXPECT_LT(layout.scale, 1);
}

TEST_F(DockPreviewHeroTest, PreviewIsABottomDockThatFollowsTheStore)
{
    // The store asks for a left dock, but the preview is still laid out at the bottom.
    store().mutateSettings([](DockSettings& s) { s.position = DockPosition::left; });
    DockPreviewHero& hero = openHero();
    DockView& dock = hero.dockView();
    EXPECT_TRUE(dock.isPreview());
    EXPECT_EQ(dock.effectivePosition(), DockPosition::bottom);
    EXPECT_EQ(dock.shownEntries().size(), 8);
    const QRect before = dock.geometry();
    // QRect::bottom is inclusive, hence the + 1 when comparing with the hero's height.
    EXPECT_NEAR(before.bottom() + 1, hero.height(), 1);
    EXPECT_NEAR(before.center().x(), hero.width() / 2.0, 1);

    // Thirty more apps: longer than the area, so the preview shrinks and still fits.
    setApps(36);
    // The store change reaches the preview asynchronously, so this polls until there are 38
    // entries and the layout has shrunk.
    EXPECT_TRUE(
        test::waitUntil([&] { return dock.shownEntries().size() == 38 && hero.currentLayout().scale < 1; }));
    // 15 rather than 16 allows one pixel of rounding between the layout's frame and the widget's
    // integer geometry.
    EXPECT_GE(dock.geometry().left(), 15);
    EXPECT_LE(dock.geometry().right(), hero.width() - 15);
    EXPECT_NEAR(dock.viewScale(), hero.currentLayout().scale, 1e-12);

    // A larger icon size reaches the preview too.
    const double scale = hero.currentLayout().scale;
    // Larger icons make the dock longer, so the same width forces a smaller scale than before.
    store().mutateSettings([](DockSettings& s) { s.iconSize = 80; });
    EXPECT_TRUE(test::waitUntil([&] { return hero.currentLayout().scale < scale; }));
}

TEST_F(DockPreviewHeroTest, HoveringThePreviewMagnifiesTheTileUnderThePointer)
{
    DockPreviewHero& hero = openHero();
    DockView& dock = hero.dockView();
    const QString third = dock.shownEntries()[2].id;

    // The pointer reaches the dock through the window, past the caption and the backdrop.
    const QPoint inWindow = dock.mapTo(m_view.get(), restingCentre(dock, 2).toPoint());
    QWidget* under = m_view->childAt(inWindow);
    EXPECT_EQ(under, &dock);
    QTest::mouseMove(under, restingCentre(dock, 2).toPoint());
    EXPECT_EQ(dock.hoveredId(), third);
    // The pointer rests exactly on the third tile's centre, so its target scale exceeds 1.5.
    EXPECT_GT(dock.targetScale(third), 1.5);
    settle();
    // After animations settle, the drawn height equals the icon size times the target scale, to
    // within 0.1.
    EXPECT_NEAR(dock.presentedFrame(third)->height(), store().settings().iconSize * dock.targetScale(third),
                0.1);
    test::SettingsFixture::saveScreenshot(*m_view, QStringLiteral("settings-preview-hover.png"));

    QEvent leave(QEvent::Leave);
    // A Leave event alone clears the hover and returns the target scale to 1.
    QCoreApplication::sendEvent(&dock, &leave);
    EXPECT_TRUE(dock.hoveredId().isEmpty());
    EXPECT_DOUBLE_EQ(dock.targetScale(third), 1);

    // The real dock's shared pointer does not reach the preview.
    pointer.update(restingCentre(dock, 1) / dock.viewScale());
    EXPECT_TRUE(dock.hoveredId().isEmpty());
}

// The preview draws widgets with the dock's own widget painters (live clocks and gauges), not
// with placeholders.
TEST_F(DockPreviewHeroTest, WidgetsInThePreviewAreDrawnByTheDocksWidgetPainters)
{
    // Fills its whole frame with magenta, so its output can be found in a grab and its calls
    // counted.
    class CountingWidget : public WidgetTilePainter {
    public:
        void paint(QPainter& painter, const QRectF& frame, const WidgetTileParams&,
                   const DockSettings&) override
        {
            ++paints;
            painter.fillRect(frame, Qt::magenta);
        }
        int paints = 0;
    };
    QList<WidgetKind> made;
    CountingWidget* clockPainter = nullptr;
    SettingsContext withTiles = context();
    // A preview dock with a DockEntryView tile painter, so widget tiles are drawn through
    // widgets.makeTile rather than by the view's default painting.
    withTiles.makePreviewDock = [this](QWidget* parent) {
        auto* view = new DockView(store(), nullptr, true, pointer, driver, parent);
        DockEntryView::Sources sources;
        sources.icons = &icons;
        view->setTilePainter(std::make_unique<DockEntryView>(sources, driver));
        return view;
    };
    // Records every kind asked for and keeps a raw pointer to the clock's painter; ownership goes
    // to the caller through the returned unique_ptr.
    withTiles.widgets.makeTile = [&made,
                                  &clockPainter](WidgetKind kind) -> std::unique_ptr<WidgetTilePainter> {
        made.append(kind);
        auto painter = std::make_unique<CountingWidget>();
        if (kind == WidgetKind::clock)
            clockPainter = painter.get();
        return painter;
    };
    // The clock is added before the view is built, so the preview's first paint already includes
    // it.
    store().addWidget(WidgetKind::clock);

    m_view = std::make_unique<SettingsView>(withTiles);
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    DockView& dock = m_view->hero()->dockView();
    // Grabbing forces a paint, so the painter count and the magenta search both reflect this
    // render.
    const QImage drawn = dock.grab().toImage();
    EXPECT_TRUE(made.contains(WidgetKind::clock));
    ASSERT_NE(clockPainter, nullptr);
    EXPECT_GT(clockPainter->paints, 0);
    bool magenta = false;
    // Both loops stop at the first magenta pixel.
    for (int y = 0; y < drawn.height() && !magenta; ++y) {
        for (int x = 0; x < drawn.width() && !magenta; ++x)
            magenta = drawn.pixelColor(x, y) == QColor(Qt::magenta);
    }
    EXPECT_TRUE(magenta);
}

// A tile dragged up off the preview's dock is drawn whole above the dock's area, as far as the
// preview reaches, with its "Remove" label.
TEST_F(DockPreviewHeroTest, ADraggedTileIsDrawnOverTheWholePreview)
{
    DockSettings settings = store().settings();
    settings.magnification = false; // a lower dock area, with room above it
    store().setSettings(settings);
    test::FakeSounds sounds;
    // The launch animator runs on the fixture's clock, with a predicate that always answers true.
    LaunchAnimator launching{clock, [] { return true; }};
    SettingsContext dragging = context();
    // Wires an entry controller and a drag controller onto the preview dock; both are parented to
    // the view and are destroyed with it.
    dragging.makePreviewDock = [&](QWidget* parent) {
        auto* view = new DockView(store(), nullptr, true, pointer, driver, parent);
        DockEntryView::Sources sources;
        sources.icons = &icons;
        auto tiles = std::make_unique<DockEntryView>(sources, driver);
        DockEntryView& tileView = *tiles;
        view->setTilePainter(std::move(tiles));
        auto* controller = new DockEntryController(*view, tileView, store(), launching, TileActions{}, view);
        DockDragController::Services services;
        services.store = &store();
        services.sounds = &sounds;
        services.clock = &clock;
        services.animations = &driver;
        services.icons = &icons;
        (new DockDragController(*view, services, view))->connectTo(*controller);
        return view;
    };
    m_view = std::make_unique<SettingsView>(dragging);
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    DockPreviewHero& hero = *m_view->hero();
    DockView& dock = hero.dockView();
    settle();
    const int dockTop = dock.geometry().top();
    // The drag test needs a band above the dock, which only exists when the dock sits more than 50
    // px below the hero's top.
    ASSERT_GT(dockTop, 50) << "no room above the preview's dock";

    const QPoint from = restingCentre(dock, 1).toPoint();
    // Up to 22 px below the preview's top edge: the icon's centre well above the dock's area.
    const QPoint to(from.x(), 22 - dock.y());
    // A 24 px wide band centred on the drag's x, in hero coordinates, from y 10 down to the dock's
    // top.
    const QRect above(dock.mapTo(&hero, QPoint(to.x() - 12, 0)).x(), 10, 24, dockTop - 10);
    const QImage before = hero.grab().toImage();
    // Counts the pixels in the band that differ from the grab taken before the drag.
    const auto changedAbove = [&](const QImage& later) {
        int changed = 0;
        for (int y = above.top(); y <= above.bottom(); ++y) {
            for (int x = above.left(); x <= above.right(); ++x)
                changed += before.pixelColor(x, y) != later.pixelColor(x, y);
        }
        return changed;
    };
    QTest::mousePress(&dock, Qt::LeftButton, Qt::NoModifier, from);
    // Seven steps move the pointer gradually from the tile to the target, as a real drag would.
    for (int i = 1; i <= 7; ++i)
        QTest::mouseMove(&dock, from + (to - from) * i / 7);
    ASSERT_TRUE(dock.drag().has_value());
    EXPECT_TRUE(dock.drag()->isOutside);
    settle();
    const QImage during = hero.grab().toImage();
    test::SettingsFixture::saveScreenshot(*m_view, QStringLiteral("settings-preview-drag.png"));
    // The lifted icon (0.88 of 1.15 times the icon size, at 0.6) over most of the band above.
    EXPECT_GT(changedAbove(during),
              above.width() * std::min(above.height(), int(settings.iconSize * 0.8)) / 2);

    QTest::mouseRelease(&dock, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_FALSE(dock.drag().has_value());
    // Dropping outside removes the tile: six apps plus the separator and the trash made 8 items,
    // and 7 remain.
    EXPECT_EQ(store().items().size(), 7);
    // Once the puff has gone, nothing of the drag is left over the preview.
    clock.advance(1000);
    settle();
    EXPECT_EQ(changedAbove(hero.grab().toImage()), 0);
}
