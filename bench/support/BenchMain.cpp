// main() of the benchmarks: Google Benchmark's own, with the desktop's app catalogue and
// favourites made as the program makes them.
#include "platform/linux/filework/MountFileWork.h"
#include "platform/linux/gio/GioDesktop.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    orvik::platform::useGioDesktop();
    orvik::platform::useFileWorkers(QStringLiteral(ORVIK_FILE_WORKER));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
