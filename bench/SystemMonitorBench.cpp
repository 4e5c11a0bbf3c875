// One full sample of the system monitor on this machine, as its 2 s timer takes it while tiles
// of every kind are shown: the power supplies, meminfo, the root volume, net/dev and stat, each
// read once, then the published values updated.
#include "platform/Clock.h"
#include "platform/linux/kernel/ProcSystemSensors.h"
#include "widgets/SystemMonitor.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "SystemMonitorBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

void fullSample(benchmark::State& state)
{
    application();
    orvik::platform::ProcSystemSensors sensors;
    orvik::SystemMonitor monitor(orvik::platform::Clock::system(), sensors);
    using Source = orvik::SystemMonitor::Source;
    const orvik::SystemMonitor::Need every =
        monitor.need({Source::battery, Source::memory, Source::disk, Source::network, Source::cpu});
    for (auto _ : state) {
        monitor.refresh();
        benchmark::DoNotOptimize(monitor.cpuUsage());
    }
}

} // namespace

BENCHMARK(fullSample)->Unit(benchmark::kMicrosecond);
