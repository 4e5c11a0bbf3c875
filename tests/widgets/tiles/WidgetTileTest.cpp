/*
 * Tests the widget tiles: size, corner and inset rules per kind and dock side, the analog hands
 * and where the second hand lands, the tile clock's wake-ups and zone offsets, date and
 * world-clock texts and cells, the ring gauge's clamp, and the pomodoro tile's texts, hit areas
 * and repaints. Most cases are tables checked in a loop against worked numbers. The clock-driven
 * tests move a FakeClock by hand so each timer fires at a known instant, and QSignalSpy counts
 * what the tiles emit.
 */
#include "widgets/tiles/WidgetTile.h"
#include "widgets/tiles/AnalogClock.h"
#include "widgets/tiles/DateTile.h"
#include "widgets/tiles/PomodoroTile.h"
#include "widgets/tiles/RingGauge.h"
#include "widgets/tiles/StandardColor.h"
#include "widgets/tiles/TileClock.h"
#include "widgets/tiles/WidgetTileFactory.h"
#include "widgets/tiles/WorldClockTile.h"

#include "FakeClock.h"
#include "FakeNotifications.h"
#include "FakeSounds.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

namespace orvik::test {
namespace {

// Builds tile parameters for one kind and icon size; the defaults are a bottom dock (compact
// false) at the item's own scale of 1 × 1.
WidgetTileParams params(WidgetKind kind, double size, bool compact = false, double widthScale = 1,
                        double heightScale = 1)
{
    WidgetTileParams p;
    p.kind = kind;
    p.size = size;
    p.compact = compact;
    p.widthScale = widthScale;
    p.heightScale = heightScale;
    return p;
}

// --- Size rules ---------------------------------------------------------------------------------

TEST(WidgetTileSize, BottomDocksUseThePerKindMultiplesSideDocksOneIconSquare)
{
    // The settings override the network kind to 2.5 × 2 icons, while the other kinds keep their
    // built-in multiples.
    DockSettings settings;
    settings.widgetWidths.insert(QStringLiteral("network"), 2.5);
    settings.widgetHeights.insert(QStringLiteral("network"), 2);
    struct Case {
        WidgetKind kind;
        bool compact;
        double widthScale, heightScale;
        QSizeF expected; // in icon sizes
    };
    // Expected sizes are in icons. The network override times the item scales gives 2.5 × 2 = 5
    // and 2 × 1.5 = 3. A compact case keeps only the item scales, so 1.5 × 2.
    const Case cases[] = {
        {WidgetKind::clock, false, 1, 1, {1, 1}},
        {WidgetKind::nowPlaying, false, 1, 1, {4.2, 1}},
        {WidgetKind::nextEvent, false, 1, 1, {3.4, 1}},
        {WidgetKind::bluetooth, false, 1, 1, {2.2, 1}},
        {WidgetKind::quickToggles, false, 1, 1, {1.8, 1}},
        {WidgetKind::network, false, 1, 1, {2.5, 2}},
        {WidgetKind::network, false, 2, 1.5, {5, 3}},
        {WidgetKind::worldClock, false, 1, 1, {3.8, 1}}, // four stored zones × 0.95
        // A side dock ignores the multiples and the overrides, not the item's own scales.
        {WidgetKind::network, true, 1, 1, {1, 1}},
        {WidgetKind::nowPlaying, true, 1, 1, {1, 1}},
        {WidgetKind::worldClock, true, 1.5, 2, {1.5, 2}},
    };
    // Every case is measured at a 50-point icon, so nowPlaying must come out 4.2 × 50 = 210 wide
    // by 50 high; the kind's raw name labels any failure.
    for (const Case& c : cases) {
        const QSizeF size =
            WidgetTile::tileSize(params(c.kind, 50, c.compact, c.widthScale, c.heightScale), settings);
        EXPECT_NEAR(size.width(), c.expected.width() * 50, 1e-9) << rawValue(c.kind).toStdString();
        EXPECT_NEAR(size.height(), c.expected.height() * 50, 1e-9) << rawValue(c.kind).toStdString();
    }
}

TEST(WidgetTileSize, RadiusAndInsetFollowTheCommonIconShape)
{
    struct Case {
        bool customShape;
        double fraction;
        double radius, inset; // per icon size
    };
    // Without a custom shape the radius is 0.23 of the icon and there is no inset, whatever the
    // fraction. With one, the radius is 0.86 of the fraction held to 0 through 0.5: 0.25 gives
    // 0.215, 0.9 is held to 0.43, and 0 or a negative gives 0. The inset is then 0.14.
    const Case cases[] = {{false, 0.5, 0.23, 0},     {true, 0.5, 0.43, 0.14}, {true, 0.9, 0.43, 0.14},
                          {true, 0.25, 0.215, 0.14}, {true, 0, 0, 0.14},      {true, -1, 0, 0.14}};
    for (const Case& c : cases) {
        DockSettings settings;
        settings.customIconShape = c.customShape;
        settings.iconCornerFraction = c.fraction;
        EXPECT_NEAR(WidgetTile::cornerRadius(100, settings), c.radius * 100, 1e-9) << c.fraction;
        EXPECT_NEAR(WidgetTile::inset(100, settings), c.inset * 100, 1e-9) << c.fraction;
        // At icon size 100, an inset of 14 shrinks the tile's box by 7 on each edge, half the
        // inset, while the layout width stays the slot's 300.
        const TileLayout layout =
            WidgetTile::layout(QRectF(10, 20, 300, 100), params(WidgetKind::bluetooth, 100), settings);
        EXPECT_EQ(
            layout.box,
            QRectF(10, 20, 300, 100).adjusted(c.inset * 50, c.inset * 50, -c.inset * 50, -c.inset * 50));
        EXPECT_DOUBLE_EQ(layout.width, 300); // contents size themselves from the slot
    }
}

TEST(WidgetTileSize, TextGrowsByFortyFivePercentOfEachExtraIconOfHeight)
{
    // The text size is the icon size plus 0.45 of the height above one icon: 50 + 0.45 × 50 = 72.5
    // at height 100, 50 + 0.45 × 25 = 61.25 at 75, and unchanged at one icon.
    for (const auto& [height, expected] : {std::pair{50.0, 50.0}, {100.0, 72.5}, {75.0, 61.25}}) {
        TileLayout layout;
        layout.size = 50;
        layout.height = height;
        EXPECT_DOUBLE_EQ(layout.scaledSize(), expected);
    }
}

// --- Clocks -------------------------------------------------------------------------------------

TEST(AnalogClock, HandsGlideWithTheSecondWhichMovesInWholeSteps)
{
    struct Case {
        QTime time;
        double hour, minute, second; // turns
    };
    // Hands are in turns. The hour and minute hands take whole seconds as fractions, so 3:30:45
    // puts the minute hand at 30.75/60, and the 900 ms are dropped. The second hand moves by whole
    // seconds. Noon and midnight both read zero.
    const Case cases[] = {
        {QTime(3, 30, 45, 900), (3 + 30.75 / 60) / 12, 30.75 / 60, 45.0 / 60},
        {QTime(12, 0, 0), 0, 0, 0},
        {QTime(0, 0, 0), 0, 0, 0},
        {QTime(23, 59, 59), (11 + (59 + 59.0 / 60) / 60) / 12, (59 + 59.0 / 60) / 60, 59.0 / 60},
    };
    for (const Case& c : cases) {
        const AnalogClock::Hands hands = AnalogClock::hands(c.time);
        EXPECT_NEAR(hands.hour, c.hour, 1e-12) << c.time.toString().toStdString();
        EXPECT_NEAR(hands.minute, c.minute, 1e-12);
        EXPECT_NEAR(hands.second, c.second, 1e-12);
    }
}

TEST(AnalogClock, TheSecondHandIsDrawnWhereTheTimePointsIt)
{
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    // On a 200-pixel face centred at 100, each sample point lies 60 pixels from the centre: to the
    // right at 15 s, below at 30 s because y grows downward, and to the left at 45 s.
    for (const auto& [time, tip] : {std::pair{QTime(9, 0, 15), QPointF(100 + 60, 100)},
                                    {QTime(9, 0, 30), QPointF(100, 100 + 60)},
                                    {QTime(9, 0, 45), QPointF(100 - 60, 100)}}) {
        image.fill(Qt::black);
        QPainter painter(&image);
        AnalogClock::paint(painter, QRectF(0, 0, 200, 200), time);
        // The painter is ended before the pixel is read, so its drawing is already in the image.
        painter.end();
        const QColor seen = image.pixelColor(tip.toPoint());
        const QColor orange = standardColor(StandardColor::orange);
        // The sample must lie within 40 per channel of the standard orange and stay low in blue,
        // which the black fill would not.
        EXPECT_NEAR(seen.red(), orange.red(), 40) << time.toString().toStdString();
        EXPECT_NEAR(seen.green(), orange.green(), 40) << time.toString().toStdString();
        EXPECT_LT(seen.blue(), 80) << time.toString().toStdString();
    }
}

TEST(TileClock, WakesOnlyAtTheBoundariesAskedForAndSleepsWhenNobodyAsks)
{
    // The clock starts 700 ms before 9:00:59, so the requested second is due after exactly 700 ms.
    FakeClock clock(QDateTime(QDate(2026, 1, 5), QTime(9, 0, 58, 300)));
    TileClock ticks(clock);
    QSignalSpy seconds(&ticks, &TileClock::secondBegan);
    QSignalSpy minutes(&ticks, &TileClock::minuteBegan);
    EXPECT_FALSE(ticks.isWaiting());

    ticks.requestTick(TileClock::Unit::second);
    ticks.requestTick(TileClock::Unit::second); // asking twice still wakes once
    // 699 ms is one short of the boundary; the next millisecond fires it.
    clock.advance(699);
    EXPECT_EQ(seconds.size(), 0);
    clock.advance(1);
    EXPECT_EQ(seconds.size(), 1);
    EXPECT_EQ(ticks.now().time(), QTime(9, 0, 59));
    // Nobody asked again: the clock sleeps however long time runs.
    EXPECT_FALSE(ticks.isWaiting());
    clock.advance(5000);
    EXPECT_EQ(seconds.size(), 1);

    // 9:01:04: the next minute begins in 56 s, the second and minute signals together.
    ticks.requestTick(TileClock::Unit::minute);
    // 55 999 ms leaves the clock one short of 9:02:00. The seconds count then reaches 2 because
    // the minute tick also begins a second.
    clock.advance(55999);
    EXPECT_EQ(minutes.size(), 0);
    clock.advance(1);
    EXPECT_EQ(minutes.size(), 1);
    EXPECT_EQ(seconds.size(), 2);
    EXPECT_EQ(ticks.now().time(), QTime(9, 2));
    // Nothing is left armed once the last requested tick has fired.
    EXPECT_EQ(clock.activeTimers(), 0);
}

// The zone's offset is kept for a minute, yet a change of offset (summer time, a clock set
// to another zone) shows from the minute it happens.
TEST(TileClock, LocalTimeFollowsTheZonesOffsetFromTheMinuteItChanges)
{
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    // 29 March 2026, 00:59:58 UTC: 01:59:58 in Berlin, two seconds before summer time.
    FakeClock clock(QDateTime(QDate(2026, 3, 29), QTime(0, 59, 58), QTimeZone::utc()).toTimeZone(berlin));
    TileClock ticks(clock);
    EXPECT_EQ(ticks.localTime(), QTime(1, 59, 58));
    // Berlin is one hour ahead of UTC before the switch and two hours after it, so two one-second
    // steps move the local reading from 1:59:59 straight to 3:00:00.
    clock.advance(1000);
    EXPECT_EQ(ticks.localTime(), QTime(1, 59, 59));
    clock.advance(1000);
    EXPECT_EQ(ticks.localTime(), QTime(3, 0, 0));
    // Set within the same minute of UTC, and before 1970.
    clock.setNow(QDateTime(QDate(2026, 3, 29), QTime(1, 0, 59, 999), QTimeZone::utc()));
    EXPECT_EQ(ticks.localTime(), QTime(3, 0, 59, 999));
    // 23:59:30 UTC before the epoch shows as 0:59:30, the winter offset of one hour.
    clock.setNow(QDateTime(QDate(1969, 12, 31), QTime(23, 59, 30), QTimeZone::utc()));
    EXPECT_EQ(ticks.localTime(), QTime(0, 59, 30));
}

TEST(TileClock, AClockTileAsksForTheNextSecondEachTimeItIsDrawn)
{
    FakeClock clock(QDateTime(QDate(2026, 1, 5), QTime(9, 0, 0, 500)));
    TileClock ticks(clock);
    // Only the tile clock is passed; the other services are null.
    auto tile = WidgetTileFactory({&ticks, nullptr, nullptr}).create(WidgetKind::clock);
    ASSERT_TRUE(tile);
    // Only the hands move: the tile asks for its live layer alone.
    QSignalSpy repaints(tile.get(), &WidgetTilePainter::liveRepaintNeeded);
    QSignalSpy everything(tile.get(), &WidgetTilePainter::repaintNeeded);
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    const auto draw = [&] {
        QPainter painter(&image);
        tile->paint(painter, QRectF(0, 0, 64, 64), params(WidgetKind::clock, 64), DockSettings());
    };
    // Drawn at 9:00:00.500, the tile asks for the next second, which is due 500 ms later.
    draw();
    clock.advance(500);
    EXPECT_EQ(repaints.size(), 1);
    // Not drawn since (taken off the dock, or the panel hidden): no further wake.
    clock.advance(3000);
    EXPECT_EQ(repaints.size(), 1);
    // Drawn again at exactly 9:00:04, so the next wake is a full 1000 ms away.
    draw();
    clock.advance(1000);
    EXPECT_EQ(repaints.size(), 2);
    // The clock tile never emitted the whole-tile repaint signal.
    EXPECT_EQ(everything.size(), 0);
}

TEST(DateTile, WeekdayIsEnglishUpperCaseAndTheDayHasNoLeadingZero)
{
    // The default locale is saved and set back at the end, so the German default set here does not
    // leak into later tests; the texts must stay English regardless.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(DateTile::weekdayText(QDate(2026, 1, 5)), QStringLiteral("MON"));
    EXPECT_EQ(DateTile::weekdayText(QDate(2026, 1, 11)), QStringLiteral("SUN"));
    EXPECT_EQ(DateTile::dayText(QDate(2026, 1, 5)), QStringLiteral("5"));
    EXPECT_EQ(DateTile::dayText(QDate(2026, 1, 31)), QStringLiteral("31"));
    QLocale::setDefault(previous);
}

TEST(WorldClockTile, CityNamesAreTheLastPieceOfTheZoneWithSpaces)
{
    // The city is the piece after the last slash, with underscores turned into spaces. A trailing
    // slash takes the piece before it, while a lone slash and the empty string come back as given.
    const std::pair<const char*, const char*> cases[] = {
        {"America/New_York", "New York"},
        {"America/Argentina/Buenos_Aires", "Buenos Aires"},
        {"UTC", "UTC"},
        {"Europe/", "Europe"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& [identifier, city] : cases)
        EXPECT_EQ(WorldClockTile::cityName(QString::fromLatin1(identifier)), QString::fromLatin1(city))
            << identifier;
}

TEST(WorldClockTile, UnknownZonesAreSkippedAtMostSixShownOneInASideDock)
{
    const QStringList zones{QStringLiteral("Nowhere/Atlantis"), QStringLiteral("Europe/London"),
                            QStringLiteral("Asia/Tokyo"),       QStringLiteral("UTC"),
                            QStringLiteral("America/New_York"), QStringLiteral("Not a zone"),
                            QStringLiteral("Europe/Paris"),     QStringLiteral("Asia/Kolkata"),
                            QStringLiteral("Australia/Sydney")};
    const auto ids = [](const QList<WorldClockTile::Zone>& shown) {
        QStringList list;
        for (const auto& zone : shown)
            list << zone.identifier;
        return list;
    };
    // Invalid identifiers are dropped in order and the list is cut at six, so the last valid zone
    // is left out. A side dock keeps only the first valid zone, and a list with no valid zone
    // yields nothing.
    EXPECT_EQ(ids(WorldClockTile::shownZones(zones, false)),
              QStringList({"Europe/London", "Asia/Tokyo", "UTC", "America/New_York", "Europe/Paris",
                           "Asia/Kolkata"}));
    EXPECT_EQ(ids(WorldClockTile::shownZones(zones, true)), QStringList({"Europe/London"}));
    EXPECT_TRUE(WorldClockTile::shownZones({QStringLiteral("Nowhere/Atlantis")}, false).isEmpty());

    // Cells: the width shared among the valid zones; a side dock's cell is one icon.
    TileLayout layout;
    layout.size = 50;
    layout.width = 190;
    layout.height = 50;
    // Two zones split the 190-point width into two 95-point cells.
    auto cells = WorldClockTile::cells(layout, 2);
    EXPECT_DOUBLE_EQ(cells.cellWidth, 95);
    EXPECT_DOUBLE_EQ(cells.clockSide, 29);  // min(50 × 0.58, 95 × 0.66)
    EXPECT_DOUBLE_EQ(cells.labelSize, 6.5); // min(50, 95) × 0.13; drawn at 8 at least
    // Zero zones still yield one cell spanning the whole width.
    EXPECT_DOUBLE_EQ(WorldClockTile::cells(layout, 0).cellWidth, 190);
    layout.compact = true;
    // In a side dock the cell is the icon size, 50, not the layout width.
    EXPECT_DOUBLE_EQ(WorldClockTile::cells(layout, 1).cellWidth, 50);
}

// --- Gauges -------------------------------------------------------------------------------------

TEST(RingGauge, TheArcIsHeldToTheRingButNeverVanishes)
{
    // The drawn fraction is held to the range 0.001 through 1. So 0, negatives, NaN and 0.0004 all
    // draw a sliver of 0.001, and 1.7 draws a full ring.
    const std::pair<double, double> cases[] = {{0, 0.001}, {-3, 0.001},           {0.5, 0.5},     {1, 1},
                                               {1.7, 1},   {std::nan(""), 0.001}, {0.0004, 0.001}};
    for (const auto& [value, drawn] : cases)
        EXPECT_DOUBLE_EQ(RingGauge::drawnFraction(value), drawn) << value;
}

// --- Pomodoro -----------------------------------------------------------------------------------

class PomodoroTileTest : public ::testing::Test {
protected:
    FakeClock clock;
    FakeSounds sounds;
    FakeNotifications notifications;
    // Members are built in declaration order, so the timer and the tile clock exist before the
    // tile is made from them; the lengths lambda gives default Lengths.
    PomodoroTimer timer{clock, sounds, notifications, [] { return PomodoroTimer::Lengths{}; }};
    TileClock ticks{clock};
    std::unique_ptr<WidgetTilePainter> tile =
        WidgetTileFactory({&ticks, &timer, nullptr}).create(WidgetKind::pomodoro);
};

TEST_F(PomodoroTileTest, TimeTextSymbolAndTooltipFollowThePhase)
{
    // Remaining seconds show as minutes and whole seconds, rounded down: 247.9 is 4 min 7.9 s and
    // shows as 4:07. Negatives show as 0:00, and minutes are not wrapped at 60, so 6000 s shows as
    // 100:00.
    const std::pair<double, const char*> times[] = {{1500, "25:00"}, {247.9, "4:07"}, {59.9, "0:59"},
                                                    {0, "0:00"},     {-2, "0:00"},    {6000, "100:00"}};
    for (const auto& [remaining, text] : times)
        EXPECT_EQ(PomodoroTile::timeText(remaining), QString::fromLatin1(text)) << remaining;

    using Phase = PomodoroTimer::Phase;
    // With the second argument true, both phases show pause.fill; with it false, the symbol
    // follows the phase.
    EXPECT_EQ(PomodoroTile::symbolName(Phase::focus, false), QStringLiteral("brain.head.profile"));
    EXPECT_EQ(PomodoroTile::symbolName(Phase::rest, false), QStringLiteral("cup.and.saucer.fill"));
    EXPECT_EQ(PomodoroTile::symbolName(Phase::focus, true), QStringLiteral("pause.fill"));
    EXPECT_EQ(PomodoroTile::symbolName(Phase::rest, true), QStringLiteral("pause.fill"));

    const QRectF frame(0, 0, 60, 60);
    const WidgetTileParams p = params(WidgetKind::pomodoro, 60);
    // A fresh timer's tooltip names the focus phase and carries the click hint; after skip the
    // tooltip is just Break.
    EXPECT_EQ(tile->toolTip(frame, {30, 30}, p, DockSettings()),
              QStringLiteral("Focus · click to start/pause, right-click for more"));
    timer.skip();
    EXPECT_EQ(tile->toolTip(frame, {30, 30}, p, DockSettings()), QStringLiteral("Break"));
}

TEST_F(PomodoroTileTest, AClickAnywhereOnTheTileStartsAndPausesAndEachSecondRepaints)
{
    DockSettings settings; // the common icon shape leaves a margin that is not the tile's
    const QRectF frame(0, 0, 60, 60);
    const WidgetTileParams p = params(WidgetKind::pomodoro, 60);
    // The point (2, 2) lies in the margin, so it hits no button; points from 5 to 54 all hit the
    // single toggle button.
    EXPECT_EQ(tile->buttonAt(frame, {2, 2}, p, settings), QString());
    for (const QPointF point : {QPointF(5, 5), QPointF(30, 30), QPointF(54, 54)}) {
        const QString button = tile->buttonAt(frame, point, p, settings);
        // ASSERT stops the test at the first miss, so the clicks below run only on a tile that
        // answers.
        ASSERT_EQ(button, PomodoroTile::toggleButton) << point.x();
    }
    QSignalSpy repaints(tile.get(), &WidgetTilePainter::repaintNeeded);
    // Starting emits at least one repaint, and each second while the timer runs adds more.
    tile->click(PomodoroTile::toggleButton, p);
    EXPECT_TRUE(timer.isRunning());
    const int afterStart = static_cast<int>(repaints.size());
    EXPECT_GT(afterStart, 0);
    clock.advance(1000);
    EXPECT_GT(repaints.size(), afterStart);
    // Pausing ends the per-second repaints, so the count taken just after must hold through ten
    // seconds.
    tile->click(PomodoroTile::toggleButton, p);
    EXPECT_FALSE(timer.isRunning());
    const int afterPause = static_cast<int>(repaints.size());
    clock.advance(10000);
    EXPECT_EQ(repaints.size(), afterPause); // a paused timer costs no repaint
}

} // namespace
} // namespace orvik::test
