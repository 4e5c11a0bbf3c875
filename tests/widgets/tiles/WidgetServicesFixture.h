/*
 * Gives widget tile tests a set of live monitors wired to fakes they control, and a way to fill
 * all of them with one fixed set of readings. The constructor ties each monitor to the caller's
 * FakeClock and to fakes held as public members. services() and factory() hand those monitors to
 * the tile factory. fillWithReadings() drives every monitor through a refresh, answering each fake
 * and pumping the Qt event loop until the asynchronous ones settle, and answerWeather() can also
 * be called on its own to reply to later weather requests with another reading.
 */
#pragma once

#include "animation/AnimationDriver.h"
#include "platform/files/Defaults.h"
#include "system/ScriptTexts.h"
#include "widgets/BluetoothMonitor.h"
#include "widgets/CalendarMonitor.h"
#include "widgets/NowPlayingMonitor.h"
#include "widgets/PomodoroTimer.h"
#include "widgets/QuickToggles.h"
#include "widgets/ShelfStore.h"
#include "widgets/SystemMonitor.h"
#include "widgets/WeatherMonitor.h"
#include "widgets/tiles/TileClock.h"
#include "widgets/tiles/WidgetTileFactory.h"

#include "FakeAppearance.h"
#include "FakeBluetoothReport.h"
#include "FakeCalendarSource.h"
#include "FakeClock.h"
#include "FakeDisplayPower.h"
#include "FakeHttpFetcher.h"
#include "FakeLocationProvider.h"
#include "FakeNotifications.h"
#include "FakeSounds.h"
#include "FakeSystemSensors.h"
#include "FakeWiFi.h"
#include "RecordingScriptRunner.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonValue>
#include <QTest>

#include <memory>

namespace orvik::test {

// Every service a widget tile shows, each over fakes the test drives, in a folder of its own
// for the defaults they keep.
class WidgetServicesFixture {
public:
    // Members are built in the order they are declared below, not the order of this list, so each
    // fake exists before a monitor gets a reference to it, and everySystemSource is set only after
    // system is built. The weather lambda captures this and reads weatherContext on each call, so
    // whatever is stored there before a refresh is what the monitor sees. The clock is only
    // referenced and must outlive the fixture.
    WidgetServicesFixture(FakeClock& clock, const QString& folder)
        : m_clock(clock)
        , animations(clock)
        , defaults(folder)
        , ticks(clock)
        , shelf(defaults, sounds)
        , pomodoro(clock, sounds, notifications, [] { return PomodoroTimer::Lengths{}; })
        , system(clock, sensors)
        , bluetooth(clock, report, [] { return true; })
        , toggles(clock, scripts, appearance, wifi, display, [] { return true; })
        , nowPlaying(
              clock, scripts, http, [](NowPlayingPlayer) { return true; }, [] { return true; })
        , weather(clock, http, location, defaults, [this] { return weatherContext; })
        , calendar(clock, calendarSource, [] { return true; })
    {}

    // Hands out pointers to the fixture's own members, so the Services, any factory built from
    // them and any tile it makes must not outlive the fixture; fields not set here keep their
    // defaults.
    WidgetTileFactory::Services services()
    {
        WidgetTileFactory::Services s;
        s.clock = &ticks;
        s.pomodoro = &pomodoro;
        s.shelf = &shelf;
        s.system = &system;
        s.bluetooth = &bluetooth;
        s.toggles = &toggles;
        s.nowPlaying = &nowPlaying;
        s.weather = &weather;
        s.calendar = &calendar;
        s.animations = &animations;
        return s;
    }
    // Each call builds a fresh factory over the same services.
    WidgetTileFactory factory() { return WidgetTileFactory(services()); }

    // Readings of a busy afternoon: a charging battery, some load, two Bluetooth devices, Wi-Fi
    // on, a track playing, 21.5 °C and a meeting in 25 minutes.
    void fillWithReadings()
    {
        // Two system readings two seconds apart give the monitor deltas: the network counters grow
        // by 4 800 000 and 96 000 bytes, which is 2 400 000 and 48 000 bytes a second, and the CPU
        // counters grow by 370 and 1000 ticks.
        sensors.sources = {platform::PowerSource{76, 100, true}};
        sensors.memoryBytes = platform::MemoryBytes{6.2e9, 10000000000ULL};
        sensors.diskSpace = platform::DiskSpace{1000, 70};
        sensors.network = platform::NetworkBytes{1000000, 1000000};
        sensors.ticks = platform::CpuTicks{1000, 4000};
        system.refresh();
        m_clock.advance(2000);
        sensors.network = platform::NetworkBytes{1000000 + 2 * 2400000, 1000000 + 2 * 48000};
        sensors.ticks = platform::CpuTicks{1000 + 370, 4000 + 1000};
        system.refresh();

        // The refresh comes first so that a report request is pending; the loop then answers every
        // pending request, including any raised while answering, with the same two devices.
        bluetooth.refresh();
        platform::BluetoothReportDevice keyboard;
        keyboard.address = QStringLiteral("AA:BB:CC:00:00:01");
        keyboard.name = QStringLiteral("Keyboard");
        keyboard.minorType = QStringLiteral("Keyboard");
        keyboard.batteryLevelMain = QStringLiteral("64%");
        platform::BluetoothReportDevice buds;
        buds.address = QStringLiteral("AA:BB:CC:00:00:02");
        buds.name = QStringLiteral("Buds");
        buds.minorType = QStringLiteral("Headphones");
        buds.batteryLevelMain = QStringLiteral("18%");
        while (report.pending() > 0)
            report.answer({keyboard, buds});

        // The fake Wi-Fi and appearance are set before the refresh reads them; qWaitFor spins the
        // event loop for up to 10 s, and EXPECT rather than ASSERT lets the remaining readings
        // still be filled if it times out.
        wifi.power = true;
        appearance.dark = true;
        toggles.refresh();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !toggles.isBusy(); }, 10000))
            << "the toggles were never read";

        // The reply is registered before the refresh so the player-track script finds an answer;
        // its fields are split by double bars.
        scripts.answer(ScriptTexts::playerTrack(NowPlayingPlayer::music),
                       QStringLiteral("Blue in Green||Miles Davis||Kind of Blue||playing"));
        nowPlaying.refresh();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !nowPlaying.isBusy(); }, 10000))
            << "the players' answer was never taken";

        // One event that starts 25 minutes from now and ends at 85 minutes, so it lasts an hour.
        calendarSource.setEvents(
            {platform::CalendarEvent{QStringLiteral("Design review"), m_clock.now().addSecs(25 * 60),
                                     m_clock.now().addSecs(85 * 60), false, 0xFF30B0C7u}});
        calendar.refresh();

        // The context is set before refresh(true); the first processEvents lets the monitor send
        // its requests, and the second lets it take in the answers.
        weatherContext = {true, QStringLiteral("Ankara"), false};
        weather.refresh(true);
        QCoreApplication::processEvents();
        answerWeather(21.5, 2);
        QCoreApplication::processEvents();
    }

    // Answers the open geocoding and forecast requests with a place and the given reading.
    void answerWeather(double celsius, int code)
    {
        // At most four rounds. Each round answers the oldest open request and then spins the event
        // loop so that a follow-up request, such as the forecast after the place, can be queued.
        // An empty queue ends the loop early, and the bound stops it if requests keep coming.
        for (int round = 0; round < 4 && !http.requests().isEmpty(); ++round) {
            const QString url = http.requests().first().url.toString();
            // A URL naming search or geocoding gets the place; any other URL gets the forecast,
            // with the temperature and code spliced in as numbers, for example 21.5 and 2.
            if (url.contains(QStringLiteral("search")) || url.contains(QStringLiteral("geocoding"))) {
                http.answerNext(
                    QByteArray(R"({"results":[{"name":"Ankara","latitude":39.92,"longitude":32.85,)"
                               R"("country":"Türkiye"}]})"));
            } else {
                http.answerNext(
                    QByteArray(R"({"current":{"time":"2026-01-05T10:00","interval":900,"temperature_2m":)") +
                    QByteArray::number(celsius) + R"(,"weather_code":)" + QByteArray::number(code) +
                    R"(,"is_day":1}})");
            }
            QCoreApplication::processEvents();
        }
    }

    // The fakes are declared first so they are built before the monitors below that take them by
    // reference.
    FakeSounds sounds;
    FakeNotifications notifications;
    FakeSystemSensors sensors;
    FakeBluetoothReport report;
    RecordingScriptRunner scripts{false};
    FakeAppearance appearance;
    FakeWiFi wifi;
    FakeDisplayPower display;
    FakeHttpFetcher http;
    FakeLocationProvider location;
    FakeCalendarSource calendarSource;
    WeatherMonitor::Context weatherContext;

private:
    FakeClock& m_clock;

public:
    AnimationDriver animations;
    platform::Defaults defaults;
    TileClock ticks;
    ShelfStore shelf;
    PomodoroTimer pomodoro;
    SystemMonitor system;
    // The readings are filled in before the tiles that need them are made.
    SystemMonitor::Need everySystemSource =
        system.need({SystemMonitor::Source::battery, SystemMonitor::Source::memory, SystemMonitor::Source::disk,
                     SystemMonitor::Source::network, SystemMonitor::Source::cpu});
    BluetoothMonitor bluetooth;
    QuickToggles toggles;
    NowPlayingMonitor nowPlaying;
    WeatherMonitor weather;
    CalendarMonitor calendar;
};

} // namespace orvik::test
