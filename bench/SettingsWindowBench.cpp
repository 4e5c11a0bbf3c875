// The settings window: opening it (construction, layout and the first paint of every part,
// the live preview included), and one frame of the live preview while the pointer sweeps
// across it (the hover step, the glide on the clock and the repaint of the preview's area).
#include "animation/AnimationDriver.h"
#include "dock/icons/IconCache.h"
#include "dock/panel/DockPointer.h"
#include "dock/view/DockView.h"
#include "model/DockStore.h"
#include "platform/files/Defaults.h"
#include "settings/blocks/SettingsContext.h"
#include "settings/frame/DockPreviewHero.h"
#include "settings/frame/SettingsView.h"

#include "BenchStore.h"

#include <QMouseEvent>

#include <benchmark/benchmark.h>

using namespace orvik;

namespace {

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

struct Settings : bench::BenchStore {
    Settings()
        : BenchStore(items())
    {}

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
