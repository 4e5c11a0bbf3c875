// Whether the dock's memory stays flat over a long session: the resident size before and after
// 10,000 reveal-and-tuck cycles of the auto-hidden dock, and before and after 10,000 tiles added
// to and removed from the store, each time laid out and painted again. Each run first warms up
// with 1,000 cycles, so caches that fill once are full before the first reading. The growth is
// the counter rss_growth_kB; scripts/memory-flat builds and runs this.
#include "animation/AnimationDriver.h"
#include "dock/panel/DockPanel.h"
#include "dock/panel/DockPointer.h"
#include "dock/panel/DockScreens.h"
#include "dock/view/DockView.h"
#include "dock/view/DockWindowController.h"
#include "platform/PanelWindows.h"

#include "BenchDock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>

#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace orvik;

namespace {

constexpr int warmUpCycles = 1000;
constexpr int measuredCycles = 10000;

// Resident memory in KB after handing freed heap back to the system: without the trim, pages
// that malloc keeps in its arenas for reuse would count as growth.
long residentKB()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Lets the posted work run: repaints, re-frames and the deletion of views that left.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A shown auto-hidden dock of forty tiles over fakes, on a fake clock.
struct AutoHiddenDock : bench::BenchDock {
    AutoHiddenDock()
        : BenchDock(bench::fortyItems())
    {
        store->mutateSettings([](DockSettings& s) {
            s.autoHide = true;
            s.autoHideDelay = 0;
        });
        cursor = QPointF(960, 300);
        controller();
        settle();
    }

    // The pointer comes to the screen's bottom edge, the dock glides out, the pointer leaves and
    // the dock glides back after the leave wait. False when the dock did not follow.
    bool revealAndTuck()
    {
        cursor = QPointF(screens.frame.center().x(), screens.frame.bottom() - 1);
        clock.advance(DockWindowController::tickIntervalMs);
        const bool revealed = !controller().isTucked();
        clock.advance(300); // the glide out
        settle();
        cursor = QPointF(screens.frame.center().x(), 300);
        clock.advance(qRound64(DockWindowController::tuckAfterSeconds * 1000) +
                      3 * DockWindowController::tickIntervalMs);
        const bool tucked = controller().isTucked();
        clock.advance(300); // the glide back
        settle();
        return revealed && tucked;
    }

    // One app tile added to the store and removed again, the dock settling after each change.
    bool addAndRemoveTile()
    {
        const DockItem item = DockItem::make(DockItem::Kind::app(QStringLiteral("/apps/visitor.desktop")));
        const qsizetype before = controller().view().entries().size();
        store->mutateItems([&](QList<DockItem>& items) { items.insert(items.size() / 2, item); });
        settle();
        clock.advance(300); // the tile's arrival animation
        settle();
        const bool added = controller().view().entries().size() == before + 1;
        store->removeItem(item.id);
        settle();
        clock.advance(300);
        settle();
        return added && controller().view().entries().size() == before;
    }
};

// Runs `cycle` through the warm-up, then once per iteration, and reports the resident growth
// over the measured iterations.
template <typename Cycle> void measureGrowth(benchmark::State& state, Cycle cycle)
{
    for (int i = 0; i < warmUpCycles; ++i) {
        if (!cycle()) {
            state.SkipWithError("the dock did not follow during the warm-up");
            return;
        }
    }
    const long before = residentKB();
    bool followed = true;
    for (auto _ : state)
        followed = cycle() && followed;
    const long after = residentKB();
    if (!followed)
        state.SkipWithError("the dock did not follow");
    state.counters["rss_before_kB"] = double(before);
    state.counters["rss_growth_kB"] = double(after - before);
}

void BM_AutoHideRevealAndTuck(benchmark::State& state)
{
    AutoHiddenDock dock;
    measureGrowth(state, [&] { return dock.revealAndTuck(); });
}
BENCHMARK(BM_AutoHideRevealAndTuck)->Iterations(measuredCycles)->Unit(benchmark::kMicrosecond);

void BM_TileAddedAndRemoved(benchmark::State& state)
{
    AutoHiddenDock dock;
    dock.store->mutateSettings([](DockSettings& s) { s.autoHide = false; });
    settle();
    measureGrowth(state, [&] { return dock.addAndRemoveTile(); });
}
BENCHMARK(BM_TileAddedAndRemoved)->Iterations(measuredCycles)->Unit(benchmark::kMicrosecond);

} // namespace
