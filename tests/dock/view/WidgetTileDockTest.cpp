#include "animation/AnimationDriver.h"
#include "dock/icons/IconCache.h"
#include "dock/panel/DockPointer.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/DockView.h"
#include "model/DockGeometry.h"
#include "painting/DockColors.h"
#include "platform/AppCatalog.h"
#include "platform/files/Defaults.h"
#include "widgets/PomodoroTimer.h"
#include "widgets/ShelfStore.h"
#include "widgets/SystemMonitor.h"
#include "widgets/tiles/TileClock.h"
#include "widgets/tiles/WidgetTileFactory.h"

#include "FakeAppCatalog.h"
#include "FakeNotifications.h"
#include "FakeSounds.h"
#include "FakeSystemSensors.h"
#include "PictureWait.h"
#include "StoreFixture.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

// Records the area of every paint the dock view receives.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget& widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            regions << static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QList<QRegion> regions;
};

// A dock of widget tiles over fake services, drawn by the real dock view.
class WidgetTileDockTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        clock.setNow(QDateTime(QDate(2026, 1, 5), QTime(10, 9, 30, 500)));
        m_shelfDefaults = std::make_unique<platform::Defaults>(configHome() + QStringLiteral("/orvik-shelf"));
        shelf = std::make_unique<ShelfStore>(*m_shelfDefaults, sounds);
        pomodoro = std::make_unique<PomodoroTimer>(clock, sounds, notifications,
                                                   [] { return PomodoroTimer::Lengths{}; });
        // The apps are named by a catalog that knows them all at once: the desktop's own reads
        // them on a worker and reads them again when a test's home goes, and the names it learns
        // late repaint the whole dock in the middle of a test of what one tile repaints.
        platform::AppCatalog::setShared(&m_catalog);
    }

    void TearDown() override
    {
        m_view.reset();
        platform::AppCatalog::setShared(nullptr);
        StoreFixture::TearDown();
    }

    WidgetTileFactory::Services services()
    {
        WidgetTileFactory::Services s;
        s.clock = &ticks;
        s.pomodoro = pomodoro.get();
        s.shelf = shelf.get();
        // Gauges only where a test reads them: elsewhere they stay placeholders, whose middle
        // shows the tile's fill.
        if (withGauges)
            s.system = &system;
        s.animations = &m_driver;
        return s;
    }

    void setWidgets(const QList<WidgetKind>& kinds, const QList<DockItem>& before = {})
    {
        QList<DockItem> items = before;
        for (const WidgetKind kind : kinds)
            items << DockItem::make(DockItem::Kind::widget(kind));
        store().setItems(items);
    }

    DockView& makeDock(DockPosition position)
    {
        DockSettings settings = store().settings();
        settings.position = position;
        store().setSettings(settings);
        m_view = std::make_unique<DockView>(store(), nullptr, false, m_pointer, m_driver);
        DockEntryView::Sources sources;
        sources.icons = &m_icons;
        auto tiles = std::make_unique<DockEntryView>(sources, m_driver);
        tiles->setWidgetPainterFactory(WidgetTileFactory(services()).painterFactory());
        m_view->setTilePainter(std::move(tiles));
        const bool vertical = position != DockPosition::bottom;
        const QSizeF size = DockGeometry::windowSize(store().entries({}), store().settings(), vertical);
        m_view->resize(qCeil(size.width()), qCeil(size.height()));
        return *m_view;
    }

    // Waits until the pictures of the apps' icons, read on the picture workers, have come: each
    // repaints the whole dock when it comes, which a test of what one tile repaints must not meet.
    void waitForIcons()
    {
        ASSERT_TRUE(waitForPictures([this] { return m_icons.isLoading(); }));
    }

    // What the view draws by itself, at `scale` device pixels per point.
    static QImage renderBare(DockView& view, double scale)
    {
        QImage image(view.size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // Repaints `region` of `image` as a window's backing store does: cleared, then drawn.
    static void repaintArea(DockView& view, QImage& image, const QRegion& region)
    {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& rect : region)
            painter.fillRect(rect, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The region's corner goes where the region is.
        view.render(&painter, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
    }

    // The dock over a desktop-like backdrop at `scale` device pixels per point.
    QImage render(DockView& view, double scale)
    {
        QImage image(view.size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        QPainter painter(&image);
        QLinearGradient backdrop(0, 0, view.width(), view.height());
        backdrop.setColorAt(0, QColor(58, 72, 110));
        backdrop.setColorAt(1, QColor(120, 84, 130));
        painter.fillRect(QRect(QPoint(), view.size()), backdrop);
        view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        return image;
    }

    // The shared pointer the dock follows, in the view's coordinates.
    void pointAt(const std::optional<QPointF>& point) { m_pointer.update(point); }

    AnimationDriver& driver() { return m_driver; }

    FakeSounds sounds;
    FakeNotifications notifications;
    TileClock ticks{clock};
    FakeSystemSensors sensors;
    SystemMonitor system{clock, sensors};
    bool withGauges = false;
    std::unique_ptr<ShelfStore> shelf;
    std::unique_ptr<PomodoroTimer> pomodoro;

private:
    std::unique_ptr<platform::Defaults> m_shelfDefaults;
    DockPointer m_pointer;
    AnimationDriver m_driver{clock};
    FakeAppCatalog m_catalog;
    IconCache m_icons{IconCache::Sources{}};
    std::unique_ptr<DockView> m_view;
};

QList<WidgetKind> allKinds()
{
    QList<WidgetKind> kinds;
    for (int i = 0; i < 16; ++i)
        kinds << static_cast<WidgetKind>(i);
    return kinds;
}

TEST_F(WidgetTileDockTest, EveryTileIsDrawnInABottomAndASideDockAtOneAndTwoTimes)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    setWidgets(allKinds());
    pomodoro->toggle();
    clock.advance(65000); // a running pomodoro, 23:55 left
    for (const DockPosition position : {DockPosition::bottom, DockPosition::left}) {
        DockView& view = makeDock(position);
        ASSERT_EQ(view.shownEntries().size(), 16);
        for (const double scale : {1.0, 2.0}) {
            const QImage image = render(view, scale);
            const QString name = QStringLiteral("%1/widget-tiles-%2-%3x.png")
                                     .arg(folder, position == DockPosition::bottom ? QStringLiteral("bottom")
                                                                                   : QStringLiteral("left"))
                                     .arg(scale);
            ASSERT_TRUE(image.save(name)) << name.toStdString();
            // Every tile is drawn: the middle of each slot shows the tile's fill, not the backdrop.
            const QColor fill = toQColor(store().settings().widgetTileColor);
            for (const DockEntry& entry : view.shownEntries()) {
                if (position != DockPosition::bottom &&
                    entry.content.asWidget()->kind == WidgetKind::nowPlaying)
                    continue; // the artwork fills the whole tile
                const QRectF frame = *view.presentedFrame(entry.id);
                const QPointF top(frame.center().x(), frame.top() + frame.height() * 0.09);
                const QColor seen = image.pixelColor((top * scale).toPoint());
                EXPECT_LT(std::abs(seen.red() - fill.red()) + std::abs(seen.blue() - fill.blue()), 60)
                    << entry.label().value_or(QString()).toStdString() << " in " << name.toStdString();
            }
        }
    }
}

TEST_F(WidgetTileDockTest, AClockTickRepaintsTheClockTileAloneAndNothingWakesWithoutAClock)
{
    QList<DockItem> apps;
    for (int i = 0; i < 6; ++i)
        apps << DockItem::make(
            DockItem::Kind::app(homePath() + QStringLiteral("/apps/app%1.desktop").arg(i)));
    setWidgets({WidgetKind::findMy, WidgetKind::clock, WidgetKind::pomodoro}, apps);
    DockView& view = makeDock(DockPosition::bottom);
    PaintRecorder paints(view);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !paints.regions.isEmpty(); }, 5000));
    waitForIcons();
    paints.regions.clear();

    const DockEntry& clockEntry = view.shownEntries()[7];
    ASSERT_EQ(clockEntry.content.asWidget()->kind, WidgetKind::clock);
    const QRectF clockFrame = *view.presentedFrame(clockEntry.id);
    for (int second = 0; second < 3; ++second) {
        clock.advance(1000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !paints.regions.isEmpty(); }, 5000)) << second;
        const QRect painted = paints.regions.first().boundingRect();
        EXPECT_TRUE(clockFrame.adjusted(-8, -8, 8, 8).contains(painted)) << second;
        EXPECT_LT(painted.width(), view.width() / 4);
        paints.regions.clear();
    }

    // Without a clock on the dock the shared timer stops once the last face was drawn.
    setWidgets({WidgetKind::findMy}, apps);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !paints.regions.isEmpty(); }, 5000));
    QCoreApplication::processEvents();
    clock.advance(2000);
    QCoreApplication::processEvents();
    paints.regions.clear();
    clock.advance(10000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(paints.regions.isEmpty());
    EXPECT_FALSE(ticks.isWaiting());
}

TEST_F(WidgetTileDockTest, AGaugeGlideRepaintsTheGaugeTileAloneAndThenTheDockSleeps)
{
    withGauges = true;
    sensors.memoryBytes = platform::MemoryBytes{2.5e9, 10000000000ULL};
    QList<DockItem> apps;
    for (int i = 0; i < 4; ++i)
        apps << DockItem::make(
            DockItem::Kind::app(homePath() + QStringLiteral("/apps/app%1.desktop").arg(i)));
    setWidgets({WidgetKind::memory, WidgetKind::findMy}, apps);
    DockView& view = makeDock(DockPosition::bottom);
    PaintRecorder paints(view);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !paints.regions.isEmpty(); }, 5000));
    waitForIcons();
    // The first reading arrives and glides in; the labels settle.
    for (int i = 0; i < 2; ++i) {
        clock.advance(2000);
        QCoreApplication::processEvents();
    }
    ASSERT_FALSE(view.isAnimating());
    ASSERT_FALSE(driver().isRunning());
    paints.regions.clear();

    const DockEntry gauge = view.shownEntries()[4];
    ASSERT_EQ(gauge.content.asWidget()->kind, WidgetKind::memory);
    const QRectF gaugeFrame = *view.presentedFrame(gauge.id);
    sensors.memoryBytes = platform::MemoryBytes{7.5e9, 10000000000ULL};
    system.refresh();
    EXPECT_TRUE(driver().isRunning());
    int frames = 0;
    for (int ms = 0; ms < 600; ms += 16) {
        clock.advance(16);
        QCoreApplication::processEvents();
        frames += !paints.regions.isEmpty();
        for (const QRegion& region : paints.regions)
            EXPECT_TRUE(gaugeFrame.adjusted(-8, -8, 8, 8).contains(region.boundingRect())) << ms;
        paints.regions.clear();
    }
    // The arc moved by frames, not in one jump, and the frames ended with the glide.
    EXPECT_GE(frames, 5);
    EXPECT_FALSE(driver().isRunning());
    // The reading stays: nothing repaints and no frame runs while the monitor samples on.
    clock.advance(6000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(paints.regions.isEmpty());
    EXPECT_FALSE(driver().isRunning());
}

TEST_F(WidgetTileDockTest, AClockSecondRepaintsThePixelsOfAWholeRepaint)
{
    // Beside the clock stand a separator and a date page, as on a first start; magnified, the
    // tiles stand at fractional places and are drawn from larger pixels.
    struct Case {
        const char* name;
        DockPosition position;
        bool magnified;
        double scale;
    };
    const Case cases[] = {
        {"bottom at rest", DockPosition::bottom, false, 1},
        {"bottom under the pointer", DockPosition::bottom, true, 1},
        {"left at rest at 2x", DockPosition::left, false, 2},
    };
    QList<DockItem> leading;
    for (int i = 0; i < 3; ++i)
        leading << DockItem::make(
            DockItem::Kind::app(homePath() + QStringLiteral("/apps/app%1.desktop").arg(i)));
    leading << DockItem::make(DockItem::Kind::separator());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pointAt(std::nullopt);
        setWidgets({WidgetKind::clock, WidgetKind::date, WidgetKind::pomodoro}, leading);
        DockView& view = makeDock(c.position);
        PaintRecorder paints(view);
        view.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !paints.regions.isEmpty(); }, 5000));
        const DockEntry clockEntry = view.shownEntries()[4];
        ASSERT_EQ(clockEntry.content.asWidget()->kind, WidgetKind::clock);
        if (c.magnified) {
            const QRectF frame = *view.presentedFrame(clockEntry.id);
            pointAt(frame.center() + QPointF(frame.width() * 0.3, 0));
        }
        // The glide settles and the label, which starts to fade in when first drawn, too; the
        // clock ticks on.
        for (int i = 0; i < 2; ++i) {
            clock.advance(2000);
            QCoreApplication::processEvents();
        }
        ASSERT_FALSE(view.isAnimating());
        QImage screen = renderBare(view, c.scale);
        paints.regions.clear();

        clock.advance(1000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !paints.regions.isEmpty(); }, 5000));
        const QRegion ticked = paints.regions.first();
        // The tick repaints the clock alone, and its hands did move.
        const QRectF frame = *view.presentedFrame(clockEntry.id);
        QString where;
        QDebug(&where) << ticked << frame;
        EXPECT_TRUE(frame.adjusted(-1, -1, 1, 1).toAlignedRect().contains(ticked.boundingRect()))
            << where.toStdString();
        const QImage previous = screen;
        repaintArea(view, screen, ticked);
        EXPECT_NE(screen, previous);
        const QImage whole = renderBare(view, c.scale);
        ASSERT_EQ(screen.size(), whole.size());
        int differing = 0;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x)
                differing += screen.pixel(x, y) != whole.pixel(x, y);
        }
        EXPECT_EQ(differing, 0);
        pointAt(std::nullopt);
    }
}

} // namespace
} // namespace orvik::test

namespace orvik::test {
namespace {

// A pointer sweeping the dock repaints one rectangle around what moved each frame, less than the
// whole dock, and what those repaints leave on screen is, pixel for pixel, a whole repaint.
TEST_F(WidgetTileDockTest, EachFrameOfASweepRepaintsTheSamePixelsAsAWholeRepaint)
{
    QList<DockItem> leading;
    for (int i = 0; i < 5; ++i)
        leading << DockItem::make(
            DockItem::Kind::app(homePath() + QStringLiteral("/apps/app%1.desktop").arg(i)));
    leading << DockItem::make(DockItem::Kind::separator());
    leading << DockItem::make(DockItem::Kind::trash());
    for (const DockPosition position : {DockPosition::bottom, DockPosition::left}) {
        SCOPED_TRACE(int(position));
        pointAt(std::nullopt);
        setWidgets({WidgetKind::clock, WidgetKind::date}, leading);
        DockView& view = makeDock(position);
        PaintRecorder paints(view);
        view.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !paints.regions.isEmpty(); }, 5000));
        const bool vertical = position != DockPosition::bottom;
        const QRectF first = *view.presentedFrame(view.shownEntries().first().id);
        const QRectF last = *view.presentedFrame(view.shownEntries().last().id);
        const auto along = [&](double t) {
            const QPointF a = first.center();
            const QPointF b = last.center();
            return a + (b - a) * t;
        };
        pointAt(along(0));
        for (int i = 0; i < 2; ++i) {
            clock.advance(2000);
            QCoreApplication::processEvents();
        }
        QImage screen = renderBare(view, 1);
        paints.regions.clear();

        qint64 repainted = 0;
        qint64 whole = 0;
        constexpr int frames = 40;
        for (int frame = 1; frame <= frames; ++frame) {
            pointAt(along(double(frame) / frames));
            clock.advance(16);
            QCoreApplication::processEvents();
            for (const QRegion& region : std::as_const(paints.regions)) {
                EXPECT_EQ(region.rectCount(), 1) << "frame " << frame;
                repaintArea(view, screen, region);
                repainted += qint64(region.boundingRect().width()) * region.boundingRect().height();
                whole += qint64(view.width()) * view.height();
            }
            paints.regions.clear();
            const QImage fresh = renderBare(view, 1);
            ASSERT_EQ(screen.size(), fresh.size());
            int differing = 0;
            for (int y = 0; y < fresh.height(); ++y) {
                for (int x = 0; x < fresh.width(); ++x)
                    differing += screen.pixel(x, y) != fresh.pixel(x, y);
            }
            ASSERT_EQ(differing, 0) << "frame " << frame << (vertical ? " of a side dock" : "");
        }
        EXPECT_GT(repainted, 0);
        EXPECT_LT(repainted, whole) << "a sweep repaints what moved, not the whole dock";
        pointAt(std::nullopt);
    }
}

} // namespace
} // namespace orvik::test
