// One step of a tile drag along a 40-tile dock: the drop index and the removal test for the
// pointer, and, when the slot moved, the row reordered and laid out again with magnification.
// The drag redraws only the overlay and the dock's own view, so this is the whole per-move
// cost in the dock.
#include "dock/panel/DockDragGeometry.h"
#include "dock/view/DockLayout.h"
#include "model/DockEntry.h"
#include "model/DockGeometry.h"
#include "model/DockItem.h"
#include "model/DockSettings.h"

#include "BenchStore.h"

#include <benchmark/benchmark.h>

using namespace orvik;

namespace {

QList<DockEntry> fortyEntries()
{
    QList<DockEntry> entries;
    for (const DockItem& item : bench::fortyItems())
        entries << DockEntry::fromItem(item);
    return entries;
}

// The pointer sweeps along the dock; every step measures, and the row is laid out again
// whenever the slot changes (as the view does).
void BM_DragStep40Tiles(benchmark::State& state)
{
    const DockSettings settings;
    const QList<DockEntry> entries = fortyEntries();
    const QSizeF view = DockGeometry::windowSize(entries, settings, false);
    const DockEntry& dragged = entries[3];
    DockDrag drag = DockDrag::of(dragged);
    DockLayout layout;
    std::vector<DockLayoutTile> tiles;
    double x = 0;
    int relayouts = 0;
    for (auto _ : state) {
        x = x > view.width() ? 0 : x + 3.7;
        const QPointF pointer(x, view.height() - 30);
        const int index = DockDragGeometry::dropIndex(entries, dragged, settings, false, x, view.width());
        const bool outside = DockLayout::edgeDistance(DockPosition::bottom, pointer, view) >
                             DockDragGeometry::removalDistance(entries, settings, false);
        if (index != drag.targetIndex || outside != drag.isOutside) {
            drag.targetIndex = index;
            drag.isOutside = outside;
            layout.setContent(DockLayout::reorderedEntries(entries, drag), settings, DockPosition::bottom,
                              outside ? drag.id : QString());
            ++relayouts;
        }
        layout.magnify(pointer, drag, view);
        benchmark::DoNotOptimize(layout.place(layout.scales(), view, tiles));
    }
    state.counters["relayouts"] = relayouts;
}
BENCHMARK(BM_DragStep40Tiles)->Unit(benchmark::kMicrosecond);

// The worst step: the slot changes every time, so the row is reordered and measured anew.
void BM_DragStepWithReorder40Tiles(benchmark::State& state)
{
    const DockSettings settings;
    const QList<DockEntry> entries = fortyEntries();
    const QSizeF view = DockGeometry::windowSize(entries, settings, false);
    const DockEntry& dragged = entries[3];
    DockDrag drag = DockDrag::of(dragged);
    DockLayout layout;
    std::vector<DockLayoutTile> tiles;
    int step = 0;
    for (auto _ : state) {
        const double x = view.width() * (step++ % 40) / 40.0;
        const QPointF pointer(x, view.height() - 30);
        drag.targetIndex = DockDragGeometry::dropIndex(entries, dragged, settings, false, x, view.width());
        layout.setContent(DockLayout::reorderedEntries(entries, drag), settings, DockPosition::bottom);
        layout.magnify(pointer, drag, view);
        benchmark::DoNotOptimize(layout.place(layout.scales(), view, tiles));
    }
}
BENCHMARK(BM_DragStepWithReorder40Tiles)->Unit(benchmark::kMicrosecond);

} // namespace
