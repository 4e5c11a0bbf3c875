#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QFile>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace orvik::bench {

// Resident memory in KB after handing freed heap back to the system: without the trim, pages
// that malloc keeps in its arenas for reuse would count as growth.
inline long residentKB()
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

// Lets the posted work run: repaints, re-frames and the deletion of what was closed or left.
inline void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs `cycle` `warmUpCycles` times, so that caches that fill once are full, then once per
// iteration, and reports the resident size before (rss_before_kB) and its growth over the
// measured iterations (rss_growth_kB). A cycle returns false when it did not do what it should.
template <typename Cycle> void measureGrowth(benchmark::State& state, int warmUpCycles, Cycle cycle)
{
    for (int i = 0; i < warmUpCycles; ++i) {
        if (!cycle()) {
            state.SkipWithError("a cycle failed during the warm-up");
            return;
        }
    }
    const long before = residentKB();
    bool succeeded = true;
    for (auto _ : state)
        succeeded = cycle() && succeeded;
    const long after = residentKB();
    if (!succeeded)
        state.SkipWithError("a cycle failed");
    state.counters["rss_before_kB"] = double(before);
    state.counters["rss_growth_kB"] = double(after - before);
}

} // namespace orvik::bench
