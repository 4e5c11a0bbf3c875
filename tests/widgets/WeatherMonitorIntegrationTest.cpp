// The weather of the user's own location: GeoClue2 played by a small python service on a private
// "system" bus, the weather service by a local HTTP server.
#include "widgets/WeatherMonitor.h"

#include "ChildProcess.h"
#include "FakeClock.h"
#include "LocalHttpServer.h"
#include "TempHomeTest.h"
#include "platform/files/Defaults.h"
#include "platform/linux/dbus/GeoClueLocation.h"
#include "platform/linux/network/module/NetworkHttpFetcher.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace orvik::test {
namespace {

const QString python = QStringLiteral("/usr/bin/python3");

QString geoclueScript()
{
    return QStringLiteral(ORVIK_TESTS_SOURCE_DIR "/support/geoclue-service.py");
}

class WeatherMonitorIntegrationTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        if (!QFileInfo(python).isExecutable())
            GTEST_SKIP() << "no /usr/bin/python3";
        ASSERT_TRUE(m_systemBus.start());
        // Each SetUp takes a fresh connection name, so connectToBus never hands back a connection
        // of that name left from an earlier test; TearDown drops the connection by this same name.
        static int connections = 0;
        m_busName = QStringLiteral("geoclue-test-%1").arg(++connections);
        // The connection goes to the private bus, so the GeoClueLocation built on it only ever
        // reaches the python GeoClue service started by startGeoClue.
        m_bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromLatin1(m_systemBus.address()), m_busName));
        ASSERT_TRUE(m_bus->isConnected());
        ASSERT_TRUE(m_server.listen());
        // The answer carries 7.25 and weather code 61, which the first test expects back as 7.25
        // and "cloud.rain.fill". Its own coordinates are never checked; the test checks the
        // coordinates in the request instead.
        LocalHttpServer::Response weather;
        weather.body = R"({"latitude":48.86,"longitude":2.34,"current_units":{"temperature_2m":"°C"},)"
                       R"("current":{"time":"2026-12-14T18:00","interval":900,"temperature_2m":7.25,)"
                       R"("weather_code":61,"is_day":0}})";
        m_server.route(QStringLiteral("/v1/forecast"), weather);
        m_defaults = std::make_unique<platform::Defaults>(configHome() + QStringLiteral("/orvik"));
        m_defaults->set(WeatherMonitor::forecastURLKey,
                        m_server.url(QStringLiteral("/v1/forecast")).toString());
        // The geocoding route is configured but never served here: with the empty city in
        // startMonitor's context, only the location path is taken.
        m_defaults->set(WeatherMonitor::geocodingURLKey,
                        m_server.url(QStringLiteral("/v1/search")).toString());
        // The python service appends the calls it receives to this file, and log() reads it back
        // for assertions and failure messages.
        m_log = homePath() + QStringLiteral("/geoclue.log");
    }
    void TearDown() override
    {
        // Teardown runs from the users down: the monitor before the location it holds, the
        // location before the service and bus it talks to, and the service stopped while the bus
        // is still up.
        m_monitor.reset();
        m_location.reset();
        m_service.stop();
        m_bus.reset();
        QDBusConnection::disconnectFromBus(m_busName);
        TempHomeTest::TearDown();
    }

    // Starts the stand-in GeoClue in `mode` and waits for it on the bus.
    void startGeoClue(const QString& mode)
    {
        // Both variables hold only while startGeoClue runs, long enough for the child started
        // below to inherit them.
        ScopedEnvironment address("DBUS_SYSTEM_BUS_ADDRESS", m_systemBus.address());
        ScopedEnvironment log("GEOCLUE_LOG", QFile::encodeName(m_log));
        ASSERT_TRUE(
            m_service.start(QFile::encodeName(python),
                            {geoclueScript(), mode, QStringLiteral("48.8566"), QStringLiteral("2.3522")}));
        // GeoClueLocation is built only after the name shows up on the bus; the wait gives up
        // after 10 s.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return m_bus->interface()
                    ->isServiceRegistered(platform::GeoClueLocation::serviceName)
                    .value();
            },
            10000));
    }
    void startMonitor(int locateTimeoutMs = platform::GeoClueLocation::defaultLocateTimeoutMs)
    {
        m_location = std::make_unique<platform::GeoClueLocation>(*m_bus, locateTimeoutMs);
        // Context{true, QString(), false}: a widget is present and the city is empty, so the
        // weather must come from the user's location.
        m_monitor = std::make_unique<WeatherMonitor>(m_clock, m_http, *m_location, *m_defaults, [] {
            return WeatherMonitor::Context{true, QString(), false};
        });
    }
    QString log() const
    {
        QFile file(m_log);
        // A log that does not exist yet reads as an empty string.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    DbusSession m_systemBus;
    QString m_busName;
    std::unique_ptr<QDBusConnection> m_bus;
    ChildProcess m_service;
    LocalHttpServer m_server;
    std::unique_ptr<platform::Defaults> m_defaults;
    FakeClock m_clock;
    platform::NetworkHttpFetcher m_http;
    std::unique_ptr<platform::GeoClueLocation> m_location;
    std::unique_ptr<WeatherMonitor> m_monitor;
    QString m_log;
};

TEST_F(WeatherMonitorIntegrationTest, TheWeatherOfTheUsersLocationComesFromGeoClue)
{
    startGeoClue(QStringLiteral("locate"));
    startMonitor();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_monitor->temperature().has_value(); }, 15000))
        << log().toStdString();
    EXPECT_DOUBLE_EQ(*m_monitor->temperature(), 7.25);
    EXPECT_EQ(m_monitor->symbolName(), QStringLiteral("cloud.rain.fill"));
    EXPECT_EQ(m_monitor->placeName(), std::nullopt);
    EXPECT_EQ(m_monitor->errorText(), std::nullopt);
    const QUrlQuery query(m_server.requests().last());
    // The coordinates go out with five decimals: 48.8566 becomes "48.85660".
    EXPECT_EQ(query.queryItemValue(QStringLiteral("latitude")), QStringLiteral("48.85660"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("longitude")), QStringLiteral("2.35220"));
    // It said who it is and asked for a city's accuracy, and stopped once it had a place.
    EXPECT_TRUE(log().contains(QStringLiteral("Client.Start desktop=orvik accuracy=4")))
        << log().toStdString();
    // Stop comes after the location has arrived, so it is waited for rather than checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log().contains(QStringLiteral("Client.Stop")); }, 5000));
}

TEST_F(WeatherMonitorIntegrationTest, NoGeoClueOrARefusalIsNoLocationAccess)
{
    // The empty mode starts no service at all; "deny" and "refuse" are modes handled by the python
    // script.
    for (const QString& mode : {QString(), QStringLiteral("deny"), QStringLiteral("refuse")}) {
        SCOPED_TRACE(mode.toStdString());
        if (!mode.isEmpty())
            startGeoClue(mode);
        startMonitor();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return m_monitor->errorText() == WeatherMonitor::noLocationAccessText(); }, 15000))
            << m_monitor->errorText().value_or(QStringLiteral("<none>")).toStdString();
        EXPECT_TRUE(m_server.requests().isEmpty());
        // Each round tears down as TearDown does, so the next mode gets a new service, location
        // and monitor.
        m_monitor.reset();
        m_location.reset();
        m_service.stop();
        (void)QTest::qWaitFor(
            [&] {
                // Waiting for the name to leave the bus keeps the next round's startGeoClue from
                // finding the old service still registered.
                return !m_bus->interface()
                            ->isServiceRegistered(platform::GeoClueLocation::serviceName)
                            .value();
            },
            10000);
    }
}

TEST_F(WeatherMonitorIntegrationTest, ALocationThatNeverComesIsCouldNotGetLocation)
{
    startGeoClue(QStringLiteral("silent"));
    // A 1 s locate timeout makes "silent" end in the error long before the 15 s wait runs out.
    startMonitor(1000);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return m_monitor->errorText() == WeatherMonitor::locationFailedText(); }, 15000));
    EXPECT_TRUE(m_server.requests().isEmpty());
}

} // namespace
} // namespace orvik::test
