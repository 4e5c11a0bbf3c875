// The dock's per-frame costs: a tick while the pointer rests (the 60 Hz steady state), the
// layout with magnification of a 40-tile row for a moving pointer, a full repaint of the
// dock view at 2x as on a HiDPI screen, and one frame of a pointer sweeping along an
// eight-tile dock drawn by the dock's own tile painter: the tick, the glide's frame and the
// repaint of what it damaged; and one second of the clock on that dock at rest: the tick and
// the repaint of the clock's hands.
#include "animation/AnimationDriver.h"
#include "dock/icons/IconCache.h"
#include "dock/panel/DockPanel.h"
#include "dock/panel/DockPointer.h"
#include "dock/panel/DockScreens.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/DockLayout.h"
#include "dock/view/DockView.h"
#include "dock/view/DockWindowController.h"
#include "model/DockGeometry.h"
#include "platform/PanelWindows.h"
#include "widgets/tiles/TileClock.h"
#include "widgets/tiles/WidgetTileFactory.h"

#include "BenchDock.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace orvik;

namespace {

// Counts the pixels the view is asked to repaint: what is cleared, drawn and sent to the X server
// (and composited again) for each paint.
class RepaintedPixels : public QObject {
public:
    explicit RepaintedPixels(QWidget& view) { view.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
                pixels += qint64(rect.width()) * rect.height();
        }
        return false;
    }
    qint64 pixels = 0;
};

// A store with forty tiles over private defaults, and a dock on a wide display and a fake clock.
struct Dock : bench::BenchDock {
    Dock()
        : BenchDock(bench::fortyItems(), QRectF(0, 0, 3840, 1080))
    {}
};

void BM_IdleTick(benchmark::State& state)
{
    Dock dock;
    DockWindowController& controller = dock.controller();
    const QRect panel = controller.panel().geometry();
    dock.cursor = QPointF(panel.center().x(), panel.bottom() - 30);
    controller.tick();
    dock.clock.advance(2000); // every glide settled
    const int passes = controller.view().layoutPasses();
    for (auto _ : state)
        controller.tick();
    if (controller.view().layoutPasses() != passes)
        state.SkipWithError("a resting pointer was laid out again");
}
BENCHMARK(BM_IdleTick);

void BM_LayoutMagnified40Tiles(benchmark::State& state)
{
    bench::application();
    DockSettings settings;
    const QList<DockEntry> entries = [] {
        QList<DockEntry> list;
        for (const DockItem& item : bench::fortyItems())
            list << DockEntry::fromItem(item);
        return list;
    }();
    const QSizeF view = DockGeometry::windowSize(entries, settings, false);
    DockLayout layout;
    layout.setContent(entries, settings, DockPosition::bottom);
    std::vector<DockLayoutTile> tiles;
    double x = 0;
    for (auto _ : state) {
        x = x > view.width() ? 0 : x + 3.7; // a pointer sweeping along the row
        layout.magnify(QPointF(x, view.height() - 30), std::nullopt, view);
        benchmark::DoNotOptimize(layout.place(layout.scales(), view, tiles));
    }
    state.SetItemsProcessed(state.iterations() * entries.size());
}
BENCHMARK(BM_LayoutMagnified40Tiles);

void BM_FullRepaintAt2x(benchmark::State& state)
{
    Dock dock;
    DockView view(*dock.store, nullptr, false, dock.pointer, dock.animations);
    const QSizeF size = DockGeometry::windowSize(view.entries(), dock.store->settings(), false);
    view.resize(size.toSize());
    dock.pointer.update(QPointF(size.width() / 3, size.height() - 30));
    dock.clock.advance(2000);
    QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
}
BENCHMARK(BM_FullRepaintAt2x)->Unit(benchmark::kMicrosecond);

// Five apps, a separator, the clock and the Trash.
QList<DockItem> eightItems()
{
    QList<DockItem> items = bench::fortyItems().mid(0, 5);
    items << DockItem::make(DockItem::Kind::separator())
          << DockItem::make(DockItem::Kind::widget(WidgetKind::clock))
          << DockItem::make(DockItem::Kind::trash());
    return items;
}

// The dock's own tile painter, with a real clock face when `ticks` is given.
std::unique_ptr<DockEntryView> entryView(bench::BenchDock& dock, IconCache& icons, TileClock* ticks = nullptr)
{
    DockEntryView::Sources sources;
    sources.icons = &icons;
    auto tiles = std::make_unique<DockEntryView>(sources, dock.animations);
    if (ticks) {
        WidgetTileFactory::Services services;
        services.clock = ticks;
        tiles->setWidgetPainterFactory(WidgetTileFactory(services).painterFactory());
    }
    return tiles;
}

void BM_SweepFrame(benchmark::State& state)
{
    bench::BenchDock dock(eightItems());
    IconCache icons{IconCache::Sources{}};
    DockWindowController& controller = dock.controller();
    DockView& view = controller.view();
    view.setTilePainter(entryView(dock, icons));
    QCoreApplication::processEvents();
    const QRect panel = controller.panel().geometry();
    const double y = panel.bottom() - 30;
    const double from = panel.left() + 40;
    const double to = panel.right() - 40;
    double x = from;
    double step = (to - from) / 60; // one pass a second at 60 moves a second
    const auto frame = [&] {
        if (x + step > to || x + step < from)
            step = -step;
        x += step;
        dock.cursor = QPointF(x, y);
        dock.clock.advance(16); // the tick reads the pointer, then the glide's frame

        QCoreApplication::processEvents();
    };
    // Two passes first: the sizes a sweep draws are made once, as in a running dock.
    for (int i = 0; i < 120; ++i)
        frame();
    const int paints = view.paintCount();
    RepaintedPixels repainted(view);
    for (auto _ : state)
        frame();
    state.counters["paints_per_frame"] =
        benchmark::Counter(view.paintCount() - paints, benchmark::Counter::kAvgIterations);
    state.counters["pixels_per_frame"] =
        benchmark::Counter(static_cast<double>(repainted.pixels), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SweepFrame)->Unit(benchmark::kMicrosecond);

void BM_ClockSecond(benchmark::State& state)
{
    bench::BenchDock dock(eightItems());
    TileClock ticks(dock.clock);
    IconCache icons{IconCache::Sources{}};
    DockWindowController& controller = dock.controller();
    DockView& view = controller.view();
    view.setTilePainter(entryView(dock, icons, &ticks));
    dock.cursor = QPointF(-100, -100); // away from the dock
    QCoreApplication::processEvents();
    const auto second = [&] {
        dock.clock.advance(1000);
        QCoreApplication::processEvents();
    };
    for (int i = 0; i < 3; ++i) // the first paints and the caches made
        second();
    const int paints = view.paintCount();
    for (auto _ : state)
        second();
    state.counters["paints_per_second"] =
        benchmark::Counter(view.paintCount() - paints, benchmark::Counter::kAvgIterations);
    if (view.paintCount() == paints)
        state.SkipWithError("the clock never repainted");
}
BENCHMARK(BM_ClockSecond)->Unit(benchmark::kMicrosecond);

} // namespace
