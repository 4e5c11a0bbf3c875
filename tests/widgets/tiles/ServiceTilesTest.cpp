/*
 * Tests the dock's widget tiles at two levels. The static helpers are checked against tables of
 * inputs: readings, speed text, device capacity, button geometry, temperature and event texts.
 * Most tables are built with tile(), which makes a TileLayout from an icon size and a width and
 * height counted in icons. ServiceTilesTest then creates tiles through a WidgetServicesFixture's
 * factory over fake services and a shared FakeClock. Each test drives the services and reads back
 * the tile content's texts, tooltips and buttons, and how its glides, fades and springs advance as
 * the clock moves until the shared animations stop. The last tests paint weather symbols under a
 * test icon theme and render every tile kind into PNG files.
 */
#include "platform/linux/themes/IconThemeSetup.h"
#include "widgets/tiles/BluetoothTile.h"
#include "widgets/tiles/GaugeTile.h"
#include "widgets/tiles/NetworkTile.h"
#include "widgets/tiles/NextEventTile.h"
#include "widgets/tiles/NowPlayingTile.h"
#include "widgets/tiles/PomodoroTile.h"
#include "widgets/tiles/QuickTogglesTile.h"
#include "widgets/tiles/ShelfTile.h"
#include "widgets/tiles/StandardColor.h"
#include "widgets/tiles/WeatherSymbol.h"
#include "widgets/tiles/WeatherTile.h"
#include "widgets/tiles/WidgetTile.h"

#include "TempHomeTest.h"
#include "widgets/tiles/WidgetServicesFixture.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace orvik::test {
namespace {

// Frame and box are the same rectangle at the origin: tile(50, 2.2, 1) is 110 × 50 points with
// size 50.
TileLayout tile(double size, double widthIcons, double heightIcons, bool compact = false)
{
    TileLayout layout;
    layout.size = size;
    layout.width = size * widthIcons;
    layout.height = size * heightIcons;
    layout.compact = compact;
    layout.frame = QRectF(0, 0, layout.width, layout.height);
    layout.box = layout.frame;
    return layout;
}

TEST(GaugeTile, BatteryShowsItsLevelChargingAndAMissingBattery)
{
    struct Case {
        std::optional<qint64> level;
        bool charging;
        double value;
        const char* label;
        const char* symbol;
        StandardColor color;
    };
    // A missing level shows an em dash with value 0, and charging adds "bolt.fill" whatever the
    // level. The colour turns from yellow to green between 19 and 20.
    const Case cases[] = {
        {std::nullopt, false, 0, "\u2014", "", StandardColor::yellow},
        {std::nullopt, true, 0, "\u2014", "bolt.fill", StandardColor::yellow},
        {19, false, 0.19, "19", "", StandardColor::yellow},
        {20, false, 0.2, "20", "", StandardColor::green},
        {100, true, 1, "100", "bolt.fill", StandardColor::green},
    };
    for (const Case& c : cases) {
        const auto r = GaugeTile::batteryReading(c.level, c.charging);
        EXPECT_DOUBLE_EQ(r.value, c.value);
        EXPECT_EQ(r.label, QString::fromUtf8(c.label));
        EXPECT_EQ(r.symbol, QString::fromLatin1(c.symbol));
        EXPECT_EQ(r.color, standardColor(c.color)) << c.level.value_or(-1);
    }
}

TEST(GaugeTile, UsageGaugesRoundHalvesUpAndTheDiskTurnsRedAboveNinetyPercent)
{
    struct Case {
        WidgetKind kind;
        double fraction;
        const char* label;
        const char* symbol;
        StandardColor color;
    };
    // 0.125 becomes "13", so halves round up; 0.994 becomes "99". 1.2 gives "120", as the label is
    // not clamped. The disk stays teal at exactly 0.9 but is red at 0.9001. NaN shows an em dash.
    const Case cases[] = {
        {WidgetKind::cpu, 0.125, "13", "cpu", StandardColor::orange},
        {WidgetKind::cpu, 0.994, "99", "cpu", StandardColor::orange},
        {WidgetKind::cpu, 0, "0", "cpu", StandardColor::orange},
        {WidgetKind::memory, 0.5, "50", "memorychip", StandardColor::purple},
        {WidgetKind::memory, 1.2, "120", "memorychip", StandardColor::purple}, // the label is not held
        {WidgetKind::disk, 0.9, "90", "internaldrive", StandardColor::teal},
        {WidgetKind::disk, 0.9001, "90", "internaldrive", StandardColor::red},
        {WidgetKind::disk, std::nan(""), "\u2014", "internaldrive", StandardColor::teal},
    };
    for (const Case& c : cases) {
        const auto r = GaugeTile::usageReading(c.kind, c.fraction);
        EXPECT_EQ(r.label, QString::fromUtf8(c.label)) << c.fraction;
        EXPECT_EQ(r.symbol, QString::fromLatin1(c.symbol));
        EXPECT_EQ(r.color, standardColor(c.color)) << c.fraction;
    }
}

TEST(NetworkTile, SpeedsAreWrittenInDecimalUnits)
{
    // Below 1 MB/s whole kilobytes are cut, not rounded: 999 gives 0 and 999999 gives 999. Below
    // 100 MB/s one decimal is shown, so 99999999 rounds to "100.0". From 100 MB/s on, whole
    // megabytes are shown. Negative, NaN and infinite rates all read "0 KB/s".
    const std::pair<double, const char*> cases[] = {
        {0, "0 KB/s"},           {999, "0 KB/s"},       {1500, "1 KB/s"},         {999999, "999 KB/s"},
        {1000000, "1.0 MB/s"},   {1250000, "1.2 MB/s"}, {99999999, "100.0 MB/s"}, {100000000, "100 MB/s"},
        {250000000, "250 MB/s"}, {-5, "0 KB/s"},        {std::nan(""), "0 KB/s"}, {INFINITY, "0 KB/s"},
    };
    for (const auto& [rate, text] : cases)
        EXPECT_EQ(NetworkTile::formatSpeed(rate), QString::fromLatin1(text)) << rate;
}

TEST(BluetoothTile, TheTileWidthDecidesHowManyDevicesShow)
{
    // A 110-point tile holds 2 devices and a 190-point one 4; a 25-point tile still shows 1, and a
    // compact tile shows 1 at any width.
    EXPECT_EQ(BluetoothTile::capacity(tile(50, 2.2, 1)), 2);
    EXPECT_EQ(BluetoothTile::capacity(tile(50, 1, 1)), 1);
    EXPECT_EQ(BluetoothTile::capacity(tile(50, 0.5, 1)), 1);
    EXPECT_EQ(BluetoothTile::capacity(tile(50, 3.8, 1)), 4);
    EXPECT_EQ(BluetoothTile::capacity(tile(50, 3.8, 1, true)), 1);
    // One device in a wide tile: at most 1.4 icons and the tile's height.
    EXPECT_DOUBLE_EQ(BluetoothTile::gaugeSide(tile(50, 2.2, 1), 1), 50);
    // With two icons of height there is room for the full 1.4 × 50 = 70.
    EXPECT_DOUBLE_EQ(BluetoothTile::gaugeSide(tile(50, 2.2, 2), 1), 70);
    // Two devices in the same tile get 55 each.
    EXPECT_DOUBLE_EQ(BluetoothTile::gaugeSide(tile(50, 2.2, 2), 2), 55);
}

TEST(QuickTogglesTile, ButtonsFormAGridUntilTheTileIsWideEnoughForARow)
{
    // Each case is a width and height in icons and the expected side as a fraction of the size
    // 100. 1.8 × 1 gives 30, 2.6 × 1 gives 46.8, 3 × 1 gives 52, 1 × 1 gives 30, and 1.8 × 2 gives
    // 54.
    const std::tuple<double, double, double> cases[] = {
        {1.8, 1, 0.3}, {2.6, 1, 0.468}, {3, 1, 0.52}, {1, 1, 0.3}, {1.8, 2, 0.54}};
    for (const auto& [width, height, side] : cases)
        EXPECT_NEAR(QuickTogglesTile::buttonSide(tile(100, width, height)), side * 100, 1e-9) << width;
    const TileLayout grid = tile(100, 1.8, 1);
    const QRectF first = QuickTogglesTile::buttonFrame(grid, QuickTogglesTile::Button::darkMode);
    const QRectF fourth = QuickTogglesTile::buttonFrame(grid, QuickTogglesTile::Button::sleepDisplay);
    // sleepDisplay sits diagonally from darkMode, one step of 30 × 1.28 = 38.4 points both across
    // and down.
    EXPECT_NEAR(fourth.left() - first.left(), 30 * 1.28, 1e-9);
    EXPECT_NEAR(fourth.top() - first.top(), 30 * 1.28, 1e-9);
    // At three icons wide the buttons share one row, so both tops match.
    const TileLayout row = tile(100, 3, 1);
    EXPECT_DOUBLE_EQ(QuickTogglesTile::buttonFrame(row, QuickTogglesTile::Button::sleepDisplay).top(),
                     QuickTogglesTile::buttonFrame(row, QuickTogglesTile::Button::darkMode).top());
}

TEST(WeatherTile, TemperaturesAreWholeDegreesAndNeverMinusZero)
{
    // Halves round away from zero: 21.5 gives 22, -0.5 gives -1 and -2.5 gives -3. -0.4 and -0.0
    // round to a negative zero, yet both must print "0°".
    const std::pair<double, const char*> cases[] = {{21.5, "22°"}, {-0.4, "0°"}, {-0.5, "-1°"}, {-2.5, "-3°"},
                                                    {0, "0°"},     {-0.0, "0°"}, {99.49, "99°"}};
    for (const auto& [temperature, text] : cases)
        EXPECT_EQ(WeatherTile::temperatureText(temperature), QString::fromUtf8(text)) << temperature;
    // The parts are joined with " · ", the error taking the condition's place. Markup in the name
    // is kept as it is. With no parts the tooltip is empty.
    EXPECT_EQ(WeatherTile::toolTipText(QStringLiteral("Ankara"), QStringLiteral("Clear"), std::nullopt),
              QStringLiteral("Ankara · Clear"));
    EXPECT_EQ(WeatherTile::toolTipText(QStringLiteral("<b>Ankara</b>"), std::nullopt,
                                       QStringLiteral("Couldn't load weather")),
              QStringLiteral("<b>Ankara</b> · Couldn't load weather"));
    EXPECT_EQ(WeatherTile::toolTipText(std::nullopt, std::nullopt, std::nullopt), QString());
}

TEST(NextEventTile, RelativeTimesCountWholeMinutes)
{
    const QDateTime now(QDate(2026, 1, 5), QTime(9, 0)); // a Monday
    const auto event = [&](qint64 startSeconds, qint64 endSeconds) {
        UpcomingEvent e;
        e.title = QStringLiteral("Standup");
        e.start = now.addSecs(startSeconds);
        e.end = now.addSecs(endSeconds);
        return e;
    };
    struct Case {
        qint64 start, end;
        const char* normal;
        const char* compact;
    };
    // Minutes are cut, not rounded: 3599 s is 59 min and 30 s is 0 min. The compact text drops the
    // minutes once there is an hour. From 24 hours on the weekday is shown, "Tue" for the day
    // after the Monday. A started event shows whole minutes left, 25 for 25 min 30 s, and 0 once
    // it has ended.
    const Case cases[] = {
        {59 * 60 + 59, 7200, "in 59 min", "59 min"},
        {30, 7200, "in 0 min", "0 min"},
        {3600, 7200, "in 1 h 0 min", "1 h"},
        {2 * 3600 + 5 * 60, 9000, "in 2 h 5 min", "2 h"},
        {1439 * 60, 1500 * 60, "in 23 h 59 min", "23 h"},
        {1440 * 60, 1500 * 60, "Tue", "Tue"},
        {-600, 25 * 60 + 30, "Now · 25 min left", "now"},
        {-600, 30, "Now · 0 min left", "now"},
        {-600, -60, "Now · 0 min left", "now"},
        {0, 600, "Now · 10 min left", "now"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextEventTile::relativeText(event(c.start, c.end), now, false), QString::fromUtf8(c.normal))
            << c.start;
        EXPECT_EQ(NextEventTile::relativeText(event(c.start, c.end), now, true), QString::fromUtf8(c.compact))
            << c.start;
    }
    // The flag selects the access text over the no-events text.
    EXPECT_EQ(NextEventTile::emptyText(true), QStringLiteral("Calendar access needed"));
    EXPECT_EQ(NextEventTile::emptyText(false), QStringLiteral("No upcoming events"));
}

TEST(NextEventTile, TheStartTimeIsTheLocalesShortTimeWithoutSeconds)
{
    UpcomingEvent event;
    event.title = QStringLiteral("Standup");
    event.start = QDateTime(QDate(2026, 1, 5), QTime(10, 7, 30));
    event.end = event.start.addSecs(900);
    const struct {
        QLocale locale;
        const char* start; // spaces aside
    } cases[] = {
        // The C locale's short format has seconds (LANG=C.UTF-8).
        {QLocale::c(), "10:07"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "10:07AM"},
        {QLocale(QLocale::German, QLocale::Germany), "10:07"},
        {QLocale(QLocale::Finnish, QLocale::Finland), "10.07"},
    };
    for (const auto& c : cases) {
        const QString format = NextEventTile::shortTimeFormat(c.locale);
        EXPECT_FALSE(format.contains(u's')) << format.toStdString();
        // Narrow no-break spaces and spaces are removed before comparing, since locales differ in
        // how they space the time.
        EXPECT_EQ(NextEventTile::startText(event, c.locale).remove(QChar(0x202F)).remove(u' '),
                  QString::fromUtf8(c.start))
            << c.locale.name().toStdString();
    }
}

// --- Tiles over their services -------------------------------------------------------------------

class ServiceTilesTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The fixture keeps its settings in the test's own config home and shares this test's
        // clock.
        services = std::make_unique<WidgetServicesFixture>(clock, configHome() + QStringLiteral("/orvik"));
    }
    void TearDown() override
    {
        services.reset();
        TempHomeTest::TearDown();
    }

    WidgetTileParams params(WidgetKind kind, bool compact = false) const
    {
        WidgetTileParams p;
        p.kind = kind;
        p.size = 60;
        p.compact = compact;
        return p;
    }
    // The frame is the tile's own size at the origin, as the factory's tiles are painted and
    // hit-tested.
    QRectF frame(WidgetKind kind, bool compact = false) const
    {
        return QRectF(QPointF(0, 0), WidgetTile::tileSize(params(kind, compact), settings));
    }

    FakeClock clock{QDateTime(QDate(2026, 1, 5), QTime(10, 9, 30))};
    DockSettings settings;
    std::unique_ptr<WidgetServicesFixture> services;
};

TEST_F(ServiceTilesTest, QuickToggleButtonsShowTheStateReadBackAndRunTheirActions)
{
    auto tile = services->factory().create(WidgetKind::quickToggles);
    // WidgetTile::content() gives the kind-specific content; the cast fails the test if the
    // factory built another type.
    auto* content = dynamic_cast<QuickTogglesTile*>(&static_cast<WidgetTile&>(*tile).content());
    ASSERT_TRUE(content);
    services->appearance.dark = false;
    services->wifi.power = false;
    // Refreshed state reaches the tile only after the event loop runs.
    services->toggles.refresh();
    QCoreApplication::processEvents();
    using Button = QuickTogglesTile::Button;
    EXPECT_FALSE(content->isOn(Button::darkMode));
    EXPECT_EQ(content->symbolName(Button::wifi), QStringLiteral("wifi.slash"));
    EXPECT_FALSE(content->isOn(Button::sleepDisplay));

    const QRectF f = frame(WidgetKind::quickToggles);
    // The layout is computed as the tile does it, so the button centres found here are those the
    // tile hit-tests.
    const TileLayout layout = WidgetTile::layout(f, params(WidgetKind::quickToggles), settings);
    const QPointF sleep = QuickTogglesTile::buttonFrame(layout, Button::sleepDisplay).center();
    EXPECT_EQ(tile->toolTip(f, sleep, params(WidgetKind::quickToggles), settings),
              QStringLiteral("Sleep Display"));
    const QString button = tile->buttonAt(f, sleep, params(WidgetKind::quickToggles), settings);
    // buttonAt names the button under the point, and click takes that name.
    ASSERT_EQ(button, QStringLiteral("sleepDisplay"));
    tile->click(button, params(WidgetKind::quickToggles));
    EXPECT_EQ(services->display.sleeps, 1);
    EXPECT_FALSE(content->isOn(Button::sleepDisplay)); // never drawn as on

    const QPointF wifi = QuickTogglesTile::buttonFrame(layout, Button::wifi).center();
    tile->click(tile->buttonAt(f, wifi, params(WidgetKind::quickToggles), settings),
                params(WidgetKind::quickToggles));
    // Wi-Fi was read as off, so its click asks to turn power on, once.
    EXPECT_EQ(services->wifi.powerRequests, QList<bool>({true}));
}

TEST_F(ServiceTilesTest, WithoutCalendarsTheNextEventTileSaysWhereCalendarsComeFrom)
{
    auto tile = services->factory().create(WidgetKind::nextEvent);
    const QRectF f = frame(WidgetKind::nextEvent);
    const QPointF middle = f.center();
    // The folder really read, wherever XDG_DATA_HOME puts it, home shown as "~".
    services->calendarSource.setCalendarFolder(QDir::homePath() + QStringLiteral("/data/orvik/calendars"));
    services->calendarSource.setHasCalendars(false);
    services->calendar.refresh();
    QCoreApplication::processEvents();
    EXPECT_FALSE(services->calendar.accessDenied()) << "no calendar is no access case";
    // The tooltip names the calendar folder with the home directory written as "~".
    EXPECT_EQ(
        tile->toolTip(f, middle, params(WidgetKind::nextEvent), settings),
        QStringLiteral("No calendars yet. Events come from Evolution's local calendars and from .ics files "
                       "in ~/data/orvik/calendars."));

    services->calendarSource.setHasCalendars(true);
    services->calendar.refresh();
    QCoreApplication::processEvents();
    // Once calendars exist, the middle of the tile has no tooltip.
    EXPECT_EQ(tile->toolTip(f, middle, params(WidgetKind::nextEvent), settings), QString());
}

TEST_F(ServiceTilesTest, WithoutATrackThePlayerButtonsAreDimAndDoNothing)
{
    auto tile = services->factory().create(WidgetKind::nowPlaying);
    auto* content = dynamic_cast<NowPlayingTile*>(&static_cast<WidgetTile&>(*tile).content());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->titleText(), QStringLiteral("Nothing playing"));
    EXPECT_EQ(content->subtitleText(), QStringLiteral("Play music in any player"));
    EXPECT_EQ(content->playPauseSymbol(), QStringLiteral("play.fill"));

    const QRectF wide = frame(WidgetKind::nowPlaying);
    const TileLayout layout = WidgetTile::layout(wide, params(WidgetKind::nowPlaying), settings);
    // buttonFrames()[1] is the frame that buttonAt names playPauseButton.
    const QPointF play = NowPlayingTile::buttonFrames(layout)[1].center();
    // The dimmed button still takes the click, so it is not the tile's tap, and sends nothing.
    const QString button = tile->buttonAt(wide, play, params(WidgetKind::nowPlaying), settings);
    EXPECT_EQ(button, NowPlayingTile::playPauseButton);
    // The count of scripts sent before the click shows whether the click sent any.
    const qsizetype before = services->scripts.texts().size();
    tile->click(button, params(WidgetKind::nowPlaying));
    EXPECT_EQ(services->scripts.texts().size(), before);
    // The compact tile shows no button at all.
    const QRectF square = frame(WidgetKind::nowPlaying, true);
    const TileLayout compact = WidgetTile::layout(square, params(WidgetKind::nowPlaying, true), settings);
    // An empty name means no button lies at that point.
    EXPECT_EQ(tile->buttonAt(square, NowPlayingTile::compactButtonFrame(compact).center(),
                             params(WidgetKind::nowPlaying, true), settings),
              QString());
}

// --- Glides --------------------------------------------------------------------------------------

// The colour at `turns` of a full turn clockwise from 12 o'clock on the ring of a gauge of `size`
// centred in `frame`.
QColor ringColor(const QImage& image, const QRectF& frame, double size, double turns)
{
    // The ring is sampled at radius 0.7 × size / 2, which is 21 points for a 60-point gauge.
    const double r = size * 0.7 / 2;
    const double a = turns * 2 * std::numbers::pi;
    // Sine for x and minus cosine for y start at 12 o'clock and go clockwise, as image y grows
    // downward.
    const QPointF at = frame.center() + QPointF(r * std::sin(a), -r * std::cos(a));
    return image.pixelColor(at.toPoint());
}

bool near(const QColor& a, const QColor& b)
{
    // Colours count as near when the red, green and blue differences add up to under 40; alpha is
    // not compared.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
}

TEST_F(ServiceTilesTest, AGaugeArcGlidesToANewReadingAndThenNothingRuns)
{
    // 2.5e9 of 1e10 bytes is a fraction of 0.25.
    services->sensors.memoryBytes = platform::MemoryBytes{2.5e9, 10000000000ULL};
    services->system.refresh();
    auto tile = services->factory().create(WidgetKind::memory);
    auto* gauge = dynamic_cast<GaugeTile*>(&static_cast<WidgetTile&>(*tile).content());
    ASSERT_TRUE(gauge);
    // A new tile shows the reading as it is.
    EXPECT_DOUBLE_EQ(gauge->shownFraction(), 0.25);
    EXPECT_FALSE(services->animations.isRunning());
    QSignalSpy repaints(tile.get(), &WidgetTilePainter::repaintNeeded);

    // The reading moves to 0.75, a glide of 0.5.
    services->sensors.memoryBytes = platform::MemoryBytes{7.5e9, 10000000000ULL};
    services->system.refresh();
    // The label shows the reading at once; the arc sets off from where it was.
    EXPECT_EQ(gauge->reading().label, QStringLiteral("75"));
    EXPECT_DOUBLE_EQ(gauge->shownFraction(), 0.25);
    // The change itself asks for one repaint before any frame of the glide has run.
    EXPECT_EQ(repaints.size(), 1);
    ASSERT_TRUE(services->animations.isRunning());
    const TimingCurve curve = TimingCurve::easeInEaseOut();
    // Each step advances 100 ms of a 400 ms ease-in-ease-out glide from 0.25 to 0.75.
    for (const int ms : {100, 200, 300}) {
        clock.advance(100);
        EXPECT_NEAR(gauge->shownFraction(), 0.25 + 0.5 * curve.value(ms / 400.0), 1e-3) << ms;
        if (ms == 200) {
            // Half way the arc ends at 6 o'clock, as drawn.
            const QRectF frame(0, 0, 60, 60);
            QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            QPainter painter(&image);
            tile->paint(painter, frame, params(WidgetKind::memory), settings);
            painter.end();
            const QColor purple = standardColor(StandardColor::purple);
            // At 200 ms the shown fraction is 0.5, so the ring is drawn at 0.45 turns and not at
            // 0.56.
            EXPECT_TRUE(near(ringColor(image, frame, 60, 0.45), purple));
            EXPECT_FALSE(near(ringColor(image, frame, 60, 0.56), purple));
        }
    }
    // 300 + 150 ms is past the 400 ms glide, so the arc has arrived and the animations stop.
    clock.advance(150);
    EXPECT_DOUBLE_EQ(gauge->shownFraction(), 0.75);
    EXPECT_FALSE(services->animations.isRunning());
    // A frame of the glide is a repaint of the tile, and once it has arrived the tile rests.
    EXPECT_GE(repaints.size(), 8);
    repaints.clear();
    // Four more seconds bring no repaint at all.
    clock.advance(4000);
    EXPECT_TRUE(repaints.isEmpty());
    EXPECT_FALSE(services->animations.isRunning());
}

TEST_F(ServiceTilesTest, BluetoothArcsGlideForTheDevicesThatStay)
{
    const auto device = [](const char* address, const char* name, const char* level) {
        platform::BluetoothReportDevice d;
        d.address = QString::fromLatin1(address);
        d.name = QString::fromLatin1(name);
        d.minorType = QStringLiteral("Keyboard");
        d.batteryLevelMain = QString::fromLatin1(level);
        return d;
    };
    // Every request pending after the refresh gets the same device list, and the event loop then
    // delivers the answers to the tile.
    const auto report = [this](const QList<platform::BluetoothReportDevice>& devices) {
        services->bluetooth.refresh();
        while (services->report.pending() > 0)
            services->report.answer(devices);
        QCoreApplication::processEvents();
    };
    report({device("AA:00", "Keyboard", "80%")});
    auto tile = services->factory().create(WidgetKind::bluetooth);
    auto* content = dynamic_cast<BluetoothTile*>(&static_cast<WidgetTile&>(*tile).content());
    ASSERT_TRUE(content);
    // A device first seen by a new tile shows its level without a glide.
    EXPECT_DOUBLE_EQ(content->shownFraction(QStringLiteral("AA:00")), 0.8);

    // The keyboard's level drops and a mouse comes: the keyboard's arc glides, the mouse's shows
    // its level at once.
    report({device("AA:00", "Keyboard", "40%"), device("AA:01", "Mouse", "55%")});
    ASSERT_EQ(services->bluetooth.devices().size(), 2);
    EXPECT_DOUBLE_EQ(content->shownFraction(QStringLiteral("AA:00")), 0.8);
    EXPECT_DOUBLE_EQ(content->shownFraction(QStringLiteral("AA:01")), 0.55);
    clock.advance(200);
    // Half way through the 0.8 to 0.4 glide the arc stands at 0.6; 450 ms in all brings it to 0.4.
    EXPECT_NEAR(content->shownFraction(QStringLiteral("AA:00")), 0.6, 1e-3);
    clock.advance(250);
    EXPECT_DOUBLE_EQ(content->shownFraction(QStringLiteral("AA:00")), 0.4);
    EXPECT_FALSE(services->animations.isRunning());
}

TEST_F(ServiceTilesTest, ThePomodoroArcGlidesBetweenTheTimersSecondsWhereASecondShows)
{
    // A one-minute focus moves the arc by a sixtieth a second: plenty to glide.
    PomodoroTimer minute(clock, services->sounds, services->notifications, [] {
        return PomodoroTimer::Lengths{1, 1};
    });
    PomodoroTile tile(minute, services->animations);
    // At zero progress the arc is held at 0.001.
    EXPECT_DOUBLE_EQ(tile.shownProgress(), 0.001); // a dot at 12 o'clock
    minute.toggle();
    clock.advance(1000);
    ASSERT_NEAR(minute.progress(), 1.0 / 60, 1e-9);
    // The timer's first second has not reached the arc yet; its glide only starts.
    EXPECT_DOUBLE_EQ(tile.shownProgress(), 0.001);
    clock.advance(500);
    // Linear, so half the second is half the way.
    EXPECT_NEAR(tile.shownProgress(), (0.001 + 1.0 / 60) / 2, 1e-4);
    clock.advance(500);
    // The next second sets off from where the last one arrived, so the arc never stops.
    EXPECT_NEAR(tile.shownProgress(), 1.0 / 60, 1e-4);
    EXPECT_TRUE(services->animations.isRunning());
    clock.advance(500);
    // At 1.5 s the arc is half way through the second second's step, 1.5 / 60.
    EXPECT_NEAR(tile.shownProgress(), 1.5 / 60, 1e-4);

    // Paused, the arc arrives and the frames stop; a reset glides it home over a second.
    minute.toggle();
    clock.advance(1100);
    EXPECT_FALSE(services->animations.isRunning());
    const double paused = tile.shownProgress();
    // 1.1 s after the pause the arc has caught up with the paused progress exactly.
    EXPECT_NEAR(paused, minute.progress(), 1e-9);
    minute.reset();
    clock.advance(500);
    // The reset glides linearly over one second, so at 500 ms it is half way between paused and
    // 0.001.
    EXPECT_NEAR(tile.shownProgress(), (paused + 0.001) / 2, 1e-4);
    clock.advance(600);
    EXPECT_DOUBLE_EQ(tile.shownProgress(), 0.001);
    EXPECT_FALSE(services->animations.isRunning());

    // A 25-minute focus moves the arc of a drawn 60-point tile by less than a pixel a second:
    // its seconds step without a single frame.
    auto shared = services->factory().create(WidgetKind::pomodoro);
    auto* content = dynamic_cast<PomodoroTile*>(&static_cast<WidgetTile&>(*shared).content());
    ASSERT_TRUE(content);
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // The tile is painted once at 60 points before its timer starts, so the drawn size is known
    // when each second's step arrives.
    shared->paint(painter, QRectF(0, 0, 60, 60), params(WidgetKind::pomodoro), settings);
    painter.end();
    services->pomodoro.toggle();
    for (int second = 0; second < 5; ++second) {
        clock.advance(1000);
        EXPECT_FALSE(services->animations.isRunning()) << second;
        // Each second lands at once, floored at 0.001, and no animation starts.
        EXPECT_NEAR(content->shownProgress(), std::max(services->pomodoro.progress(), 0.001), 1e-9);
    }
}

TEST_F(ServiceTilesTest, ATrackChangeFadesTheWideTilesTextsAndButtons)
{
    services->fillWithReadings();
    auto tile = services->factory().create(WidgetKind::nowPlaying);
    auto* content = dynamic_cast<NowPlayingTile*>(&static_cast<WidgetTile&>(*tile).content());
    ASSERT_TRUE(content);
    EXPECT_DOUBLE_EQ(content->fadeProgress(), 1);
    // The answer fields are separated by "||": the title, the subtitle, a third field, and the
    // play state. "paused" shows "play.fill" and "playing" shows "pause.fill".
    const auto read = [this](const QString& answer) {
        services->scripts.answer(ScriptTexts::playerTrack(NowPlayingPlayer::music), answer);
        services->nowPlaying.refresh();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !services->nowPlaying.isBusy(); }, 10000));
    };
    // The same track read again shows nothing new.
    read(QStringLiteral("Blue in Green||Miles Davis||Kind of Blue||playing"));
    EXPECT_FALSE(services->animations.isRunning());

    read(QStringLiteral("So What||Miles Davis||Kind of Blue||paused"));
    // shownBefore keeps the old track's texts for the fade; shown holds the new one.
    EXPECT_EQ(content->shownBefore().title, QStringLiteral("Blue in Green"));
    EXPECT_EQ(content->shownBefore().playPause, QStringLiteral("pause.fill"));
    EXPECT_EQ(content->shown().title, QStringLiteral("So What"));
    EXPECT_EQ(content->shown().subtitle, QStringLiteral("Miles Davis"));
    EXPECT_EQ(content->shown().playPause, QStringLiteral("play.fill"));
    EXPECT_DOUBLE_EQ(content->fadeProgress(), 0);
    const TimingCurve curve = TimingCurve::easeInEaseOut();
    // The fade runs 250 ms on an ease-in-ease-out curve, checked every 50 ms.
    for (const int ms : {50, 100, 150, 200}) {
        clock.advance(50);
        EXPECT_NEAR(content->fadeProgress(), curve.value(ms / 250.0), 1e-3) << ms;
    }
    // Every frame of the fade draws: the tile at its middle is neither the old nor the new.
    const QRectF wide = frame(WidgetKind::nowPlaying);
    const auto draw = [&] {
        QImage image(wide.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        tile->paint(painter, wide, params(WidgetKind::nowPlaying), settings);
        return image;
    };
    const QImage during = draw();
    // 200 + 100 ms is past the 250 ms fade, so it has ended and the animations stop.
    clock.advance(100);
    EXPECT_DOUBLE_EQ(content->fadeProgress(), 1);
    EXPECT_FALSE(services->animations.isRunning());
    EXPECT_NE(draw(), during);
}

TEST_F(ServiceTilesTest, TheShelfPileMovesOnASpringWhenFilesComeAndGo)
{
    auto tile = services->factory().create(WidgetKind::shelf);
    auto* content = dynamic_cast<ShelfTile*>(&static_cast<WidgetTile&>(*tile).content());
    ASSERT_TRUE(content);
    const auto file = [this](const char* name) {
        return QUrl::fromLocalFile(homePath() + QLatin1Char('/') + QLatin1String(name));
    };
    const QUrl a = file("a.txt"), b = file("b.pdf"), c = file("c.png"), d = file("d.odt");
    // Emptiness 1 means "Drop" shows fully and no card is drawn.
    EXPECT_DOUBLE_EQ(content->shownEmptiness(), 1);
    EXPECT_TRUE(content->shownCards().isEmpty());
    // One second is enough for every shelf movement in this test to come to rest.
    const auto settle = [&] {
        clock.advance(1000);
        EXPECT_FALSE(services->animations.isRunning());
    };
    using Card = ShelfTile::Card;

    // The first file fades in as "Drop" fades out.
    services->shelf.add({a});
    EXPECT_DOUBLE_EQ(content->shownEmptiness(), 1);
    clock.advance(100);
    const double emptiness = content->shownEmptiness();
    EXPECT_GT(emptiness, 0.05);
    EXPECT_LT(emptiness, 0.95);
    ASSERT_EQ(content->shownCards().size(), 1);
    // While "Drop" fades out, the new card's opacity is its exact complement.
    EXPECT_NEAR(content->shownCards()[0].opacity, 1 - emptiness, 1e-9);
    settle();
    EXPECT_EQ(content->shownCards(), QList<Card>({{a, 0, 1}}));

    // A second file lands on top: the first slides and turns one place down the pile, without
    // overshooting it, while the new one fades in.
    services->shelf.add({b});
    std::vector<double> places;
    std::vector<double> opacities;
    // Forty frames of 16 ms, 640 ms in all, trace the slide.
    for (int frame = 0; frame < 40; ++frame) {
        clock.advance(16);
        for (const Card& card : content->shownCards()) {
            if (card.url == a)
                places.push_back(card.place);
            else
                opacities.push_back(card.opacity);
        }
    }
    ASSERT_GE(places.size(), 20u);
    // The first card's place never falls back and never passes 1, so the spring does not
    // overshoot.
    for (size_t i = 1; i < places.size(); ++i) {
        EXPECT_GE(places[i], places[i - 1]);
        EXPECT_LE(places[i], 1.0);
    }
    // The new card only ever gains opacity.
    for (size_t i = 1; i < opacities.size(); ++i)
        EXPECT_GE(opacities[i], opacities[i - 1]);
    settle();
    // Back to front.
    EXPECT_EQ(content->shownCards(), QList<Card>({{a, 1, 1}, {b, 0, 1}}));

    // Two more: the pile holds three, so the first fades out where it lay.
    services->shelf.add({c});
    services->shelf.add({d});
    // 120 ms into the fourth file, the first card is part way through its fade and lies at place 1
    // or beyond.
    clock.advance(120);
    bool fading = false;
    for (const Card& card : content->shownCards()) {
        if (card.url == a) {
            fading = card.opacity > 0 && card.opacity < 1;
            EXPECT_GE(card.place, 1.0);
        }
    }
    EXPECT_TRUE(fading);
    settle();
    // Three cards are kept, the newest at place 0.
    EXPECT_EQ(content->shownCards(), QList<Card>({{b, 2, 1}, {c, 1, 1}, {d, 0, 1}}));

    // An emptied shelf shows "Drop" again.
    services->shelf.clear();
    settle();
    EXPECT_TRUE(content->shownCards().isEmpty());
    EXPECT_DOUBLE_EQ(content->shownEmptiness(), 1);
}

// --- Weather in colour ---------------------------------------------------------------------------

TEST_F(ServiceTilesTest, WeatherSymbolsAreDrawnInTheThemesColoursOrTheirOwn)
{
    // An icon theme of the user's with a coloured clear-sky icon and nothing else.
    platform::ensureIconThemeFallbacks();
    const QString themes = homePath() + QStringLiteral("/.local/share/icons");
    const QString folder = themes + QStringLiteral("/OrvikColorTest/scalable/status");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // The theme inherits hicolor and holds one scalable directory, whose only icon is written
    // next.
    write(themes + QStringLiteral("/OrvikColorTest/index.theme"),
          "[Icon Theme]\nName=OrvikColorTest\nInherits=hicolor\nDirectories=scalable/status\n\n"
          "[scalable/status]\nSize=48\nMinSize=8\nMaxSize=512\nType=Scalable\n");
    // A magenta disc, a colour no drawn symbol uses; seeing it for "sun.max.fill" shows that the
    // themed icon was used.
    write(folder + QStringLiteral("/weather-clear.svg"),
          R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48">)"
          R"(<circle cx="24" cy="24" r="20" fill="#ff00ff"/></svg>)");
    // The icon theme settings are process-wide, so they are kept here and put back after the
    // cases.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName();
    // The test theme's folder goes first, ahead of the existing search paths.
    QIcon::setThemeSearchPaths(QStringList{themes} + searchPaths);
    QIcon::setThemeName(QStringLiteral("OrvikColorTest"));

    struct Case {
        const char* symbol;
        QList<QColor> colours;
        bool grey;
    };
    const QColor magenta(255, 0, 255);
    // Each case lists colours that must each appear somewhere in the symbol. grey states that no
    // saturated pixel may appear at all.
    const Case cases[] = {
        {"sun.max.fill", {magenta}, false},
        {"cloud.sun.fill", {WeatherSymbol::sun(), WeatherSymbol::cloud()}, false},
        {"cloud.rain.fill", {WeatherSymbol::cloud(), WeatherSymbol::rain()}, false},
        {"cloud.bolt.rain.fill",
         {WeatherSymbol::cloud(), WeatherSymbol::sun(), WeatherSymbol::rain()},
         false},
        {"moon.stars.fill", {WeatherSymbol::moon(), WeatherSymbol::sun()}, false},
        // Fog is white and grey.
        {"cloud.fog.fill", {WeatherSymbol::cloud(), WeatherSymbol::fog()}, true},
        {"location.slash", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Painted at the middle of the 64-pixel image at size 48.
        WeatherSymbol::paint(painter, QPointF(32, 32), QString::fromLatin1(c.symbol), 48);
        painter.end();
        const auto shows = [&](const QColor& colour) {
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor seen = image.pixelColor(x, y);
                    // Only nearly opaque pixels count, so edge pixels blended toward transparent
                    // do not match by chance.
                    if (seen.alpha() > 250 && near(seen, colour))
                        return true;
                }
            }
            return false;
        };
        for (const QColor& colour : c.colours)
            EXPECT_TRUE(shows(colour)) << colour.name().toStdString();
        bool coloured = false;
        for (int y = 0; y < image.height() && !coloured; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor seen = image.pixelColor(x, y);
                // A pixel over half opaque with saturation above 60 of 255 makes the symbol
                // coloured.
                if (seen.alpha() > 128 && seen.hsvSaturation() > 60)
                    coloured = true;
            }
        }
        // Fog and "location.slash" must have no such pixel, and every other symbol must have one.
        EXPECT_EQ(coloured, !c.grey);
    }
    QIcon::setThemeName(theme);
    QIcon::setThemeSearchPaths(searchPaths);
}

TEST_F(ServiceTilesTest, EveryServiceTileWithReadingsIsDrawnInBothDocksAtOneAndTwoTimes)
{
    services->fillWithReadings();
    // Both readings must be present so the render shows the battery and track texts rather than
    // their empty forms.
    ASSERT_TRUE(services->system.batteryLevel());
    ASSERT_TRUE(services->nowPlaying.track());
    // The images are written next to the test binary, in a screenshots folder.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    const WidgetTileFactory factory = services->factory();
    for (const bool compact : {false, true}) {
        for (const double scale : {1.0, 2.0}) {
            QList<QRectF> frames;
            // Tiles start 8 points in with 6 points between them. The bottom dock runs across at y
            // 8, and the left dock's compact tiles run down at x 8.
            double along = 8;
            // The 16 kinds are taken as the WidgetKind values 0 to 15.
            for (int i = 0; i < 16; ++i) {
                const QSizeF size =
                    WidgetTile::tileSize(params(static_cast<WidgetKind>(i), compact), settings);
                frames << (compact ? QRectF(QPointF(8, along), size) : QRectF(QPointF(along, 8), size));
                along += (compact ? size.height() : size.width()) + 6;
            }
            // The canvas is 76 points across the dock and 2 points longer than the run of tiles.
            const QSizeF canvas = compact ? QSizeF(76, along + 2) : QSizeF(along + 2, 76);
            QImage image((canvas * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
            // With the pixel ratio set, painting stays in points while the image holds scale times
            // the pixels.
            image.setDevicePixelRatio(scale);
            QPainter painter(&image);
            QLinearGradient backdrop(0, 0, canvas.width(), canvas.height());
            backdrop.setColorAt(0, QColor(28, 28, 32));
            backdrop.setColorAt(1, QColor(44, 40, 52));
            painter.fillRect(QRectF(QPointF(), canvas), backdrop);
            for (int i = 0; i < 16; ++i) {
                auto tile = factory.create(static_cast<WidgetKind>(i));
                ASSERT_TRUE(tile) << i;
                tile->paint(painter, frames[i], params(static_cast<WidgetKind>(i), compact), settings);
            }
            painter.end();
            // QString::arg(double) writes 1.0 as "1", so a name reads like
            // widget-tiles-with-readings-bottom-1x.png.
            const QString name = QStringLiteral("%1/widget-tiles-with-readings-%2-%3x.png")
                                     .arg(folder, compact ? QStringLiteral("left") : QStringLiteral("bottom"))
                                     .arg(scale);
            ASSERT_TRUE(image.save(name)) << name.toStdString();
        }
    }
}

} // namespace
} // namespace orvik::test
