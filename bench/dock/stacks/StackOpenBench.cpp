// Opening a folder stack of 80 entries of mixed types: making the popover's content from the
// folder cache's listing, laying it out and painting it the first time, with the icon cache
// cold (every file's icon looked up in the icon theme and rendered) and warm (as on the second
// opening of the same stack).
#include "dock/icons/IconCache.h"
#include "dock/stacks/StackView.h"
#include "platform/Clock.h"
#include "system/FolderCache.h"

#include "BenchStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace orvik;

namespace {

struct Stack {
    Stack()
        : folders(platform::Clock::system(), [] { return QList<FolderCache::Folder>(); })
    {
        const char* extensions[] = {"txt", "png", "pdf", "md", "zip", "html", "json", "mp3", "odt", "sh"};
        for (int i = 0; i < 80; ++i) {
            QFile file(folder.path() +
                       QStringLiteral("/File %1.%2").arg(i).arg(QLatin1String(extensions[i % 10])));
            file.open(QIODevice::WriteOnly);
            file.write("x");
        }
        folders.reload(folder.path(), StackSort::name);
        QElapsedTimer waited;
        waited.start();
        while (folders.isBusy() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Makes, lays out and paints the stack once.
    void open(IconCache& icons)
    {
        StackView::Services services;
        services.folders = &folders;
        services.icons = &icons;
        StackView view(
            folder.path(), StackSort::name, std::nullopt, [] {}, services);
        view.adjustSize();
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }

    QTemporaryDir folder;
    FolderCache folders;
};

Stack& stack()
{
    bench::application();
    static Stack instance;
    return instance;
}

void openCold(benchmark::State& state)
{
    Stack& s = stack();
    for (auto _ : state) {
        IconCache icons{IconCache::Sources{}};
        s.open(icons);
    }
}

void openWarm(benchmark::State& state)
{
    Stack& s = stack();
    IconCache icons{IconCache::Sources{}};
    s.open(icons);
    for (auto _ : state)
        s.open(icons);
}

} // namespace

BENCHMARK(openCold)->Unit(benchmark::kMillisecond);
BENCHMARK(openWarm)->Unit(benchmark::kMillisecond);
