#pragma once

#include "model/DockItem.h"
#include "model/DockStore.h"
#include "platform/files/Defaults.h"

#include "FakeAppResolver.h"
#include "FakeClock.h"
#include "FakeDesktops.h"
#include "FakeFilePanels.h"
#include "FakeRandomSource.h"

#include <QApplication>
#include <QList>
#include <QTemporaryDir>

#include <memory>

namespace orvik::bench {

// The benchmarks' application, on the offscreen platform unless another one is asked for. It
// is never destroyed: Qt's offscreen clean-up at exit trips over panels still around.
inline QApplication& application()
{
    static int argc = 1;
    static char name[] = "orvik-bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A dock of forty tiles: apps, the separators, two widgets, a spacer and the Trash.
inline QList<DockItem> fortyItems()
{
    QList<DockItem> items;
    for (int i = 0; i < 34; ++i)
        items << DockItem::make(DockItem::Kind::app(QStringLiteral("/apps/app%1.desktop").arg(i)));
    items << DockItem::make(DockItem::Kind::separator())
          << DockItem::make(DockItem::Kind::widget(WidgetKind::clock))
          << DockItem::make(DockItem::Kind::widget(WidgetKind::network))
          << DockItem::make(DockItem::Kind::spacer(30)) << DockItem::make(DockItem::Kind::separator())
          << DockItem::make(DockItem::Kind::trash());
    return items;
}

// A store holding `items` over private defaults in a temporary folder, with fakes for
// everything it reaches.
struct BenchStore {
    explicit BenchStore(const QList<DockItem>& items = {})
    {
        application();
        defaults = std::make_unique<platform::Defaults>(home.path() + QStringLiteral("/config"));
        DockStore::Services services;
        services.defaults = defaults.get();
        services.apps = &apps;
        services.clock = &clock;
        services.random = &random;
        services.desktops = &desktops;
        services.filePanels = &panels;
        store = std::make_unique<DockStore>(services);
        if (!items.isEmpty())
            store->setItems(items);
    }

    QTemporaryDir home;
    std::unique_ptr<platform::Defaults> defaults;
    test::FakeAppResolver apps;
    test::FakeClock clock;
    test::FakeRandomSource random;
    test::FakeDesktops desktops;
    test::FakeFilePanels panels;
    std::unique_ptr<DockStore> store;
};

} // namespace orvik::bench
