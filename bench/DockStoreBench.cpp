// Every change of the store encodes and writes all of its keys, so the cost of one save is
// the cost of one slider step in the settings window.
#include "model/DockStore.h"
#include "platform/files/Defaults.h"

#include "FakeAppResolver.h"
#include "FakeClock.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvik;

namespace {

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "DockStoreBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

QList<DockItem> manyItems(int count)
{
    QList<DockItem> items;
    for (int i = 0; i < count; ++i) {
        switch (i % 5) {
        case 0:
            items << DockItem::make(
                DockItem::Kind::app(QStringLiteral("/usr/share/applications/app%1.desktop").arg(i)));
            break;
        case 1:
            items << DockItem::make(DockItem::Kind::widget(WidgetKind(i % 16)));
            items.last().widthScale = 1.5;
            break;
        case 2:
            items << DockItem::make(
                DockItem::Kind::folder(QStringLiteral("/home/u/Folder %1").arg(i), StackSort::name));
            break;
        case 3:
            items << DockItem::make(DockItem::Kind::spacer(31.2));
            break;
        default:
            items << DockItem::make(DockItem::Kind::separator());
        }
    }
    return items;
}

// A store holding 200 items and 8 profiles of 200 items each, in a private defaults folder.
struct LargeStore {
    LargeStore()
        : defaults(std::make_unique<platform::Defaults>(folder.path()))
    {
        application();
        store = open(*defaults);
        store->setItems(manyItems(200));
        QList<DockProfile> profiles;
        for (int i = 0; i < 8; ++i)
            profiles << DockProfile{QUuid::createUuid(),    QStringLiteral("Profile %1").arg(i),
                                    QStringLiteral("star"), manyItems(200),
                                    DockSettings(),         {i + 1}};
        store->setProfiles(profiles);
        defaults->flush();
    }

    std::unique_ptr<DockStore> open(platform::Defaults& from)
    {
        DockStore::Services services;
        services.defaults = &from;
        services.apps = &apps;
        services.clock = &clock;
        services.downloadsFolder = folder.path() + QStringLiteral("/Downloads");
        return std::make_unique<DockStore>(services);
    }

    QTemporaryDir folder;
    test::FakeAppResolver apps;
    test::FakeClock clock;
    std::unique_ptr<platform::Defaults> defaults;
    std::unique_ptr<DockStore> store;
};

void saveStore(benchmark::State& state)
{
    LargeStore large;
    for (auto _ : state)
        large.store->save();
}
BENCHMARK(saveStore)->Unit(benchmark::kMillisecond);

// One step of a slider bound to a setting: a real change, so every key is written anew.
void changeOneSetting(benchmark::State& state)
{
    LargeStore large;
    double size = 40;
    for (auto _ : state) {
        large.store->mutateSettings([&](DockSettings& s) { s.iconSize = size; });
        size = size > 90 ? 40 : size + 0.5;
    }
}
BENCHMARK(changeOneSetting)->Unit(benchmark::kMillisecond);

// Resizing one item: the items are encoded again, the rest comes from the last save.
void changeOneItem(benchmark::State& state)
{
    LargeStore large;
    double scale = 1.1;
    for (auto _ : state) {
        large.store->mutateItems([&](QList<DockItem>& items) { items[7].widthScale = scale; });
        scale = scale > 3 ? 1.1 : scale + 0.05;
    }
}
BENCHMARK(changeOneItem)->Unit(benchmark::kMillisecond);

// Creating the store at start: reading the defaults file and decoding everything.
void loadStore(benchmark::State& state)
{
    LargeStore large;
    for (auto _ : state) {
        platform::Defaults fresh(large.folder.path());
        auto store = large.open(fresh);
        benchmark::DoNotOptimize(store->items().size());
    }
}
BENCHMARK(loadStore)->Unit(benchmark::kMillisecond);

} // namespace
