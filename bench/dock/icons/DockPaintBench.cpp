// A full repaint of the dock: the plate with its shadow, thirty tiles with their icons in the
// common shape, running indicators, badges, a label and separators, painted at 2x as on a
// HiDPI screen. Magnification changes the tile sizes every frame, so the benchmark cycles
// through a few sizes the way a moving pointer does. Also the cost of one icon-cache hit.
#include "dock/icons/AppIconView.h"
#include "dock/icons/IconCache.h"
#include "dock/icons/TrashIcon.h"
#include "dock/look/BadgeView.h"
#include "dock/look/DockBackground.h"
#include "dock/look/DockLabel.h"
#include "dock/look/DockSeparator.h"
#include "dock/look/RunningIndicator.h"
#include "painting/DockColors.h"

#include "FakeAppCatalog.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace orvik;

namespace {

// Returns one application object for all benchmarks, built on the first call. The platform
// variable is set before construction because Qt picks its platform plugin then; a value already
// in the environment is left alone. argc and argv are static because QGuiApplication keeps
// referring to them for its lifetime.
QGuiApplication& application()
{
    static int argc = 1;
    static char name[] = "DockPaintBench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static QGuiApplication app(argc, argv);
    return app;
}

// Both the catalog and the cache are read by paint(). The catalog is declared before the cache, so
// it exists before the cache's source takes its address.
struct Dock {
    Dock()
        : cache(IconCache::Sources{{}, {}, &catalog})
    {
        const char* icons[] = {
            "xterm",   "mpv",   "gvim",    "computer",      "input-gaming", "audio-headphones",
            "printer", "phone", "scanner", "drive-harddisk"};
        // The 28 entries share the 10 icon names in a cycle, so app12 gets icons[2] and the same
        // theme icon appears up to three times.
        for (int i = 0; i < 28; ++i) {
            auto& entry =
                catalog.add(QStringLiteral("app%1.desktop").arg(i), QStringLiteral("App %1").arg(i));
            entry.iconName = QString::fromLatin1(icons[i % 10]);
            apps << entry.path;
        }
    }

    // Paints the dock with the tile under the pointer at `pointer` (0 … 1 along the row).
    void paint(QPainter& painter, double pointer)
    {
        const double s = settings.iconSize;
        const double m = settings.magnificationScale;
        const int count = apps.size();
        QList<double> scales;
        double length = 2 * settings.padding;
        for (int i = 0; i < count; ++i) {
            // d is the pixel distance from tile i's centre to the pointer. The scale follows a
            // raised cosine: with m = 2, a tile at d = 0 is 2.0, one at d = r/2 is 1.5, and one at
            // d ≥ r stays at 1.0.
            const double d = std::abs((i + 0.5) / count - pointer) * count * (s + settings.spacing);
            const double r = 2.5 * s;
            const double scale = d >= r ? 1.0 : 1.0 + (m - 1.0) * (std::cos(M_PI * d / r) + 1.0) / 2.0;
            scales << scale;
            length += s * scale + settings.spacing;
        }
        length += 2 * (14 + settings.spacing) + s;
        // The plate keeps the unmagnified height and ends at y = 160. Magnified tiles share its
        // bottom baseline and grow upward past its top.
        const QRectF plate(20, 160 - s - 2 * settings.padding, length, s + 2 * settings.padding);
        DockBackground::paint(painter, plate, settings, false, false);
        double x = plate.left() + settings.padding;
        const QColor indicator = toQColor(settings.indicatorColor);
        for (int i = 0; i < count; ++i) {
            const double side = s * scales[i];
            const QRectF tile(x, plate.bottom() - settings.padding - side, side, side);
            AppIconView::paint(painter, tile, apps[i], settings, cache);
            // Running indicators go on tiles 0, 3, 6 and so on. Badges go on tiles 2, 9, 16 and
            // 23, each showing its own index.
            if (i % 3 == 0) {
                RunningIndicator::paint(painter,
                                        RunningIndicator::frameFor(tile, settings.indicatorStyle,
                                                                   DockPosition::bottom, settings.padding),
                                        settings.indicatorStyle, indicator);
            }
            if (i % 7 == 2) {
                const QString text = QString::number(i);
                BadgeView::paint(painter, BadgeView::frameFor(tile, text, side), text, side);
            }
            // Labels the tile with the largest scale. If two tiles tie for the largest scale, both
            // get a label.
            if (scales[i] == *std::max_element(scales.begin(), scales.end())) {
                DockLabel::paint(painter,
                                 DockLabel::frameFor(tile, QStringLiteral("App"), DockPosition::bottom),
                                 QStringLiteral("App"));
            }
            x += side + settings.spacing;
        }
        for (int k = 0; k < 2; ++k) {
            DockSeparator::paint(painter, QRectF(x, plate.top() + settings.padding, 14, s), settings, false);
            x += 14 + settings.spacing;
        }
        TrashIcon::paint(painter, QRectF(x, plate.top() + settings.padding, s, s), false, s, cache);
    }

    test::FakeAppCatalog catalog;
    IconCache cache;
    DockSettings settings;
    QStringList apps;
};

void BM_PaintThirtyTileDockAt2x(benchmark::State& state)
{
    application();
    Dock dock;
    // The benchmark argument selects the indicator style, so each registered Arg is a separate
    // run.
    dock.settings.indicatorStyle = static_cast<IndicatorStyle>(state.range(0));
    // The image is 4400×400 pixels. The device pixel ratio of 2 makes painting coordinates logical
    // units on a 2200×200 area.
    QImage target(QSize(2200, 200) * 2, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2.0);
    // Warm the caches the way the first frames of a running dock do.
    const double pointers[] = {0.2, 0.35, 0.5, 0.65, 0.8};
    // Paints once at each of the five pointer positions used in the loop, so the icon cache
    // already holds every tile size the timed frames ask for.
    for (const double p : pointers) {
        QPainter painter(&target);
        dock.paint(painter, p);
    }
    int frame = 0;
    for (auto _ : state) {
        // Clears the frame so each paint starts from transparency rather than blending over the
        // last frame.
        target.fill(Qt::transparent);
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        dock.paint(painter, pointers[frame++ % 5]);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    // Reports how many pixel bytes the icon cache holds after all frames.
    state.counters["pixelBytes"] = static_cast<double>(dock.cache.pixelBytes());
}
BENCHMARK(BM_PaintThirtyTileDockAt2x)
    ->Arg(static_cast<int>(IndicatorStyle::dot))
    ->Arg(static_cast<int>(IndicatorStyle::glow))
    ->Unit(benchmark::kMicrosecond);

// The plate alone (shadow, fill, border) across a 2x screen, the largest single area drawn.
void BM_PaintPlateAt2x(benchmark::State& state)
{
    application();
    DockSettings settings;
    settings.backgroundStyle = static_cast<BackgroundStyle>(state.range(0));
    QImage target(QSize(2200, 200) * 2, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2.0);
    for (auto _ : state) {
        QPainter painter(&target);
        // A 2000×68 logical plate, which is 4000×136 device pixels.
        DockBackground::paint(painter, QRectF(20, 80, 2000, 68), settings, false, false);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PaintPlateAt2x)
    ->Arg(static_cast<int>(BackgroundStyle::solid))
    ->Arg(static_cast<int>(BackgroundStyle::gradient))
    ->Unit(benchmark::kMicrosecond);

// Clearing the frame, for scale: every repaint of a translucent panel starts with it.
void BM_ClearFrameAt2x(benchmark::State& state)
{
    application();
    // No device pixel ratio is set here, because the fill cost depends only on the 4400×400 pixel
    // count.
    QImage target(QSize(2200, 200) * 2, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        target.fill(Qt::transparent);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_ClearFrameAt2x)->Unit(benchmark::kMicrosecond);

void BM_IconCacheHit(benchmark::State& state)
{
    application();
    Dock dock;
    const QString path = dock.apps.first();
    // The untimed first request fills the cache at size 104, so the loop times only lookups that
    // hit.
    dock.cache.pixmap(path, 104);
    for (auto _ : state) {
        benchmark::DoNotOptimize(dock.cache.pixmap(path, 104));
    }
}
BENCHMARK(BM_IconCacheHit);

void BM_ShapedIconCacheHit(benchmark::State& state)
{
    application();
    Dock dock;
    const QString path = dock.apps.first();
    QImage target(QSize(120, 120), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    // An untimed paint at the same rectangle warms the shaped icon, so each timed paint reuses it.
    AppIconView::paint(painter, QRectF(4, 4, 104, 104), path, dock.settings, dock.cache);
    for (auto _ : state) {
        AppIconView::paint(painter, QRectF(4, 4, 104, 104), path, dock.settings, dock.cache);
    }
}
BENCHMARK(BM_ShapedIconCacheHit);

} // namespace
