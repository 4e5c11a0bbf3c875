// Listing a folder of 10,000 files for a stack, in each sort: the whole listing (reading the
// folder and the entries' dates, ordering, making the URLs) and the ordering alone.
#include "system/FolderCache.h"
#include "platform/linux/filework/FolderListing.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Both the number of files created and the count behind items processed, so throughput is per file
// in the folder, even where the listing stops at listingLimit.
constexpr int kFileCount = 10000;

QString bigFolder() {
    // Built once and shared by every benchmark. The static unique_ptr keeps the QTemporaryDir
    // alive until the program exits, when its destructor removes the folder.
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        auto dir = std::make_unique<QTemporaryDir>();
        const char* extensions[] = {"pdf", "txt", "PNG", "jpg", "tar.gz", ""};
        for (int i = 0; i < kFileCount; ++i) {
            const char* extension = extensions[i % 6];
            // 7919 has no factor 2 or 5, so i*7919 mod 10000 visits each number from 0 to 9999
            // once. Names are therefore unique but out of creation order: i=1 gives 7919 and i=2
            // gives 5838.
            QString name = QStringLiteral("Document %1 draft").arg((i * 7919) % kFileCount);
            // The empty last extension leaves one file in six without one. The upper-case and
            // two-part extensions vary what the kind sort sees.
            if (*extension)
                name += QLatin1Char('.') + QLatin1String(extension);
            // Opening for writing creates the empty file, and the temporary QFile closes it at
            // once.
            QFile(dir->path() + QLatin1Char('/') + name).open(QIODevice::WriteOnly);
        }
        return dir;
    }();
    return folder->path();
}

void listFolder(benchmark::State& state, orvik::StackSort sort) {
    const QString folder = bigFolder();
    for (auto _ : state) {
        const orvik::FolderCache::Listing listing =
            orvik::FolderCache::listFolder(folder, sort, orvik::FolderCache::listingLimit);
        benchmark::DoNotOptimize(listing.size());
    }
    state.SetItemsProcessed(state.iterations() * kFileCount);
}

void orderOnly(benchmark::State& state, orvik::platform::FolderListing::Order order) {
    // Read once, outside the loop, so only the ordering is timed.
    const auto entries = orvik::platform::FolderListing::read(bigFolder(), {order});
    for (auto _ : state) {
        const std::vector<int> ordered =
            orvik::platform::FolderListing::order(*entries, order, orvik::FolderCache::listingLimit);
        benchmark::DoNotOptimize(ordered.data());
    }
    state.SetItemsProcessed(state.iterations() * kFileCount);
}

} // namespace

// One registered benchmark per sort, named after the captured argument, for example
// listFolder/dateAdded.
BENCHMARK_CAPTURE(listFolder, dateAdded, orvik::StackSort::dateAdded)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(listFolder, name, orvik::StackSort::name)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(listFolder, kind, orvik::StackSort::kind)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(orderOnly, dateAdded, orvik::platform::FolderListing::Order::dateAdded)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(orderOnly, name, orvik::platform::FolderListing::Order::name)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(orderOnly, kind, orvik::platform::FolderListing::Order::kind)->Unit(benchmark::kMillisecond);
