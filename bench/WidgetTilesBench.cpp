// Painting widget tiles: all sixteen kinds once, at 1x and 2x, each in its own slot as a bottom
// dock lays them out; and the repaint one clock second costs a dock of apps with a clock: the
// clock's rectangle only, through the real dock view.
#include "animation/AnimationDriver.h"
#include "dock/icons/IconCache.h"
#include "dock/panel/DockPointer.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/DockView.h"
#include "model/DockGeometry.h"
#include "model/DockStore.h"
#include "platform/files/Defaults.h"
#include "widgets/tiles/WidgetTile.h"
#include "widgets/tiles/WidgetTileFactory.h"

#include "BenchStore.h"
#include "FakeAppResolver.h"
#include "FakeClock.h"
#include "FakeDesktops.h"
#include "FakeFilePanels.h"
#include "FakeRandomSource.h"
#include "widgets/tiles/WidgetServicesFixture.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace orvik;

namespace {

// The services of every tile, over fakes, with the readings of a busy afternoon.
struct Services {
    Services()
        : fixture(clock, home.path())
    {
        fixture.fillWithReadings();
    }
    WidgetTileFactory factory() { return fixture.factory(); }

    // Declared before fixture so that the folder and clock already exist when the fixture is built
    // from them.
    QTemporaryDir home;
    // A fixed time, so the clock and date tiles draw the same face on every run.
    test::FakeClock clock{QDateTime(QDate(2026, 1, 5), QTime(10, 9, 30))};
    test::WidgetServicesFixture fixture;
};

void BM_PaintAllSixteenWidgetTiles(benchmark::State& state)
{
    bench::application();
    // The argument is 1 or 2, as registered below.
    const double scale = static_cast<double>(state.range(0));
    Services services;
    const WidgetTileFactory factory = services.factory();
    DockSettings settings;
    std::vector<std::unique_ptr<WidgetTilePainter>> tiles;
    std::vector<std::pair<QRectF, WidgetTileParams>> frames;
    // Tiles are laid left to right from an 8-unit margin, each followed by the settings' spacing.
    double x = 8;
    for (int i = 0; i < 16; ++i) {
        WidgetTileParams params;
        params.kind = static_cast<WidgetKind>(i);
        params.size = settings.iconSize;
        const QSizeF size = WidgetTile::tileSize(params, settings);
        frames.emplace_back(QRectF(QPointF(x, 8), size), params);
        // The factory may give no painter for a kind, which the paint loop skips.
        tiles.push_back(factory.create(params.kind));
        x += size.width() + settings.spacing;
    }
    // After the loop, x already holds the trailing spacing, and 8 more adds the right margin. The
    // height is the icon size with 8 above and below. Sizes are multiplied by scale for device
    // pixels, while the pixel ratio lets painting keep logical coordinates: a logical 64 becomes
    // 128 pixels at 2x.
    QImage target((QSizeF(x + 8, settings.iconSize + 16) * scale).toSize(),
                  QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(scale);
    const auto paintAll = [&] {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        for (size_t i = 0; i < tiles.size(); ++i) {
            if (tiles[i])
                tiles[i]->paint(painter, frames[i].first, frames[i].second, settings);
        }
    };
    paintAll(); // warm the symbol and shadow caches as the first frame of a dock does
    for (auto _ : state) {
        // Cleared each run so every pass paints onto the same empty canvas.
        target.fill(Qt::transparent);
        paintAll();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PaintAllSixteenWidgetTiles)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_ClockSecondRepaint(benchmark::State& state)
{
    bench::application();
    const double scale = static_cast<double>(state.range(0));
    QTemporaryDir home;
    // Set before the services and store are built, so anything they write goes under the temporary
    // home.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    Services services;
    platform::Defaults storeDefaults(home.path() + QStringLiteral("/orvik"));
    test::FakeAppResolver apps;
    test::FakeRandomSource random;
    test::FakeDesktops desktops;
    test::FakeFilePanels panels;
    DockStore::Services storeServices;
    storeServices.defaults = &storeDefaults;
    storeServices.apps = &apps;
    // The store and the tiles share one fake clock, so advancing it below moves the clock tile.
    storeServices.clock = &services.clock;
    storeServices.random = &random;
    storeServices.desktops = &desktops;
    storeServices.filePanels = &panels;
    storeServices.downloadsFolder = home.path() + QStringLiteral("/Downloads");
    storeServices.iconsFolder = home.path() + QStringLiteral("/Icons");
    DockStore store(storeServices);
    QList<DockItem> items;
    for (int i = 0; i < 20; ++i)
        items << DockItem::make(DockItem::Kind::app(home.path() + QStringLiteral("/app%1.desktop").arg(i)));
    items << DockItem::make(DockItem::Kind::widget(WidgetKind::clock));
    items << DockItem::make(DockItem::Kind::widget(WidgetKind::date));
    items << DockItem::make(DockItem::Kind::trash());
    store.setItems(items);

    DockPointer pointer;
    AnimationDriver driver(services.clock);
    IconCache icons{IconCache::Sources{}};
    DockView view(store, nullptr, false, pointer, driver);
    DockEntryView::Sources sources;
    sources.icons = &icons;
    auto tiles = std::make_unique<DockEntryView>(sources, driver);
    tiles->setWidgetPainterFactory(services.factory().painterFactory());
    view.setTilePainter(std::move(tiles));
    view.resize(DockGeometry::windowSize(store.entries({}), store.settings(), false).toSize());
    // The twenty apps were added first, at 0 to 19, so 20 is the clock widget added next.
    const DockEntry& clockEntry = view.shownEntries()[20];
    // The clock's frame rounded out to whole pixels and grown by 4 on each side, so drawing just
    // past its edge is repainted too.
    const QRect clockRect = view.presentedFrame(clockEntry.id)->toAlignedRect().adjusted(-4, -4, 4, 4);

    QImage target(view.size() * scale, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(scale);
    // This full render runs outside the loop, so the timed renders start with warm caches.
    view.render(&target); // the first full frame warms the caches
    for (auto _ : state) {
        // One second of the fake clock, the change the clock tile shows.
        services.clock.advance(1000);
        // Only the clock's region is rendered, drawn at its own offset so its pixels land where a
        // full frame would put them.
        view.render(&target, clockRect.topLeft(), QRegion(clockRect), QWidget::DrawChildren);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_ClockSecondRepaint)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
