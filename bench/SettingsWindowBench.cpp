// The settings window: opening it (construction, layout and the first paint of every part,
// the live preview included), and one frame of the live preview while the pointer sweeps
// across it (the hover step, the glide on the clock and the repaint of the preview's area).
#include "dock/animation/AnimationDriver.h"
#include "dock/panel/DockPointer.h"
#include "dock/view/DockView.h"
#include "dock/icons/IconCache.h"
#include "model/DockStore.h"
#include "platform/Defaults.h"
#include "settings/DockPreviewHero.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsView.h"

#include "FakeAppResolver.h"
#include "FakeClock.h"
#include "FakeDesktops.h"
#include "FakeFilePanels.h"
#include "FakeRandomSource.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace orvik;

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "SettingsWindowBench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// Twenty tiles of every kind the preview draws.
QList<DockItem> items()
{
    QList<DockItem> items;
    for (int i = 0; i < 16; ++i)
        items << DockItem::make(DockItem::Kind::app(QStringLiteral("/apps/app%1.desktop").arg(i)));
    items << DockItem::make(DockItem::Kind::separator())
          << DockItem::make(DockItem::Kind::widget(WidgetKind::clock))
          << DockItem::make(DockItem::Kind::spacer(30)) << DockItem::make(DockItem::Kind::trash());
    return items;
}

struct Settings {
    Settings()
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
        store->setItems(items());
    }

    SettingsContext context()
    {
        SettingsContext context;
        context.store = store.get();
        context.defaults = defaults.get();
        context.icons = &icons;
        context.filePanels = &panels;
        context.makePreviewDock = [this](QWidget* parent) {
            return new DockView(*store, nullptr, true, pointer, driver, parent);
        };
        return context;
    }

    QTemporaryDir home;
    std::unique_ptr<platform::Defaults> defaults;
    test::FakeAppResolver apps;
    test::FakeClock clock;
    test::FakeRandomSource random;
    test::FakeDesktops desktops;
    test::FakeFilePanels panels;
    std::unique_ptr<DockStore> store;
    IconCache icons{IconCache::Sources{}};
    DockPointer pointer;
    AnimationDriver driver{clock};
};

void BM_OpenSettingsWindow(benchmark::State& state)
{
    Settings settings;
    for (auto _ : state) {
        auto view = std::make_unique<SettingsView>(settings.context());
        view->show();
        // The first paint of the whole window, as the window system would ask for it.
        view->repaint();
        benchmark::DoNotOptimize(view->hero()->dockView().paintCount());
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_OpenSettingsWindow)->Unit(benchmark::kMillisecond);

void BM_PreviewFrameWhileSweeping(benchmark::State& state)
{
    Settings settings;
    SettingsView view(settings.context());
    view.show();
    view.repaint();
    DockView& dock = view.hero()->dockView();
    const double width = dock.width();
    const double y = dock.height() - 20;
    double x = 0;
    double step = 3;
    for (auto _ : state) {
        x += step;
        if (x <= 0 || x >= width - 1)
            step = -step;
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), dock.mapToGlobal(QPointF(x, y)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&dock, &move);
        settings.clock.advance(16);
        // The frame: the preview's area, backdrop and caption included.
        view.hero()->repaint();
    }
    state.counters["paints"] = dock.paintCount();
}
BENCHMARK(BM_PreviewFrameWhileSweeping)->Unit(benchmark::kMicrosecond);

} // namespace
