// The tile list is rebuilt on every layout of the dock and every change of the running apps;
// the settings window's list moves items on every drop.
#include "model/DockEntryList.h"
#include "model/DockStore.h"
#include "model/ListMove.h"
#include "platform/files/Defaults.h"

#include "FakeAppResolver.h"
#include "FakeClock.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvik;

namespace {

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "DockEntriesBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

QString appPath(int i) {
    return QStringLiteral("/usr/share/applications/app%1.desktop").arg(i);
}

// A typical large dock: apps, a few widgets and spacers, then a separator, folders and the
// Trash at the end.
QList<DockItem> dockItems(int count) {
    QList<DockItem> items;
    const int tail = 4;
    for (int i = 0; i < count - tail; ++i) {
        if (i % 10 == 7)
            items << DockItem::make(DockItem::Kind::widget(WidgetKind(i % 16)));
        else if (i % 10 == 9)
            items << DockItem::make(DockItem::Kind::spacer(30));
        else
            items << DockItem::make(DockItem::Kind::app(appPath(i)));
    }
    items << DockItem::make(DockItem::Kind::separator());
    items << DockItem::make(
        DockItem::Kind::folder(QStringLiteral("/home/u/Downloads"), StackSort::dateAdded));
    items << DockItem::make(DockItem::Kind::folder(QStringLiteral("/home/u/Documents"), StackSort::name));
    items << DockItem::make(DockItem::Kind::trash());
    return items;
}

// Running apps: half of them pinned, half not.
QStringList runningApps(int count) {
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << (i % 2 ? appPath(i) : QStringLiteral("/usr/share/applications/running%1.desktop").arg(i));
    return paths;
}

void BM_Entries60Items40Running(benchmark::State& state) {
    const QList<DockItem> items = dockItems(60);
    const QStringList running = runningApps(40);
    for (auto _ : state)
        benchmark::DoNotOptimize(dockEntries(items, true, running));
}
BENCHMARK(BM_Entries60Items40Running);

void BM_MoveItemsList200(benchmark::State& state) {
    const QList<DockItem> items = dockItems(200);
    const QSet<qsizetype> offsets = {3, 50, 51, 120, 199};
    for (auto _ : state)
        benchmark::DoNotOptimize(movedList(items, offsets, 100));
}
BENCHMARK(BM_MoveItemsList200);

// The store's move, which also saves every key, as each drop in the settings list does.
void BM_StoreMoveItems200(benchmark::State& state) {
    application();
    QTemporaryDir folder;
    platform::Defaults defaults(folder.path());
    test::FakeAppResolver apps;
    test::FakeClock clock;
    DockStore::Services services;
    services.defaults = &defaults;
    services.apps = &apps;
    services.clock = &clock;
    DockStore store(services);
    store.setItems(dockItems(200));
    const QSet<qsizetype> offsets = {3, 50, 51, 120, 199};
    for (auto _ : state)
        store.moveItems(offsets, 100);
}
BENCHMARK(BM_StoreMoveItems200);

} // namespace
