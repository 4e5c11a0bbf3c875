/*
 * Tests WeatherMonitor against a local HTTP server that answers the geocoding and forecast paths,
 * a FakeLocationProvider for the user's location and a FakeClock that drives the timed refreshes.
 * Each test changes the Context the monitor reads through its callback. It then calls
 * refresh(force) or advances the clock, and waits on the event loop until temperature, placeName
 * or errorText change, counting the requests made to each path. The last test checks the mapping
 * from weather codes to symbols and words, and the parsing of a forecast answer.
 */
#include "widgets/WeatherMonitor.h"

#include "FakeClock.h"
#include "FakeLocationProvider.h"
#include "LocalHttpServer.h"
#include "TempHomeTest.h"
#include "platform/files/Defaults.h"
#include "platform/linux/network/module/NetworkHttpFetcher.h"
#include "widgets/OpenMeteo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace orvik::test {
namespace {

using Authorization = platform::LocationProvider::Authorization;

// Answers recorded from the service, trimmed of fields nothing reads.
const QByteArray berlinPlace =
    R"({"results":[{"id":2950159,"name":"Berlin","latitude":52.52437,"longitude":13.41053,"elevation":74.0,)"
    R"("feature_code":"PPLC","country_code":"DE","admin1_id":2950157,"timezone":"Europe/Berlin",)"
    R"("population":3426354,"country_id":2921044,"country":"Germany","admin1":"Land Berlin"}],)"
    R"("generationtime_ms":0.6439686})";
// Unlike Berlin, this place has a different feature code; the test using it expects the typed city
// text as the name rather than "Bavaria".
const QByteArray bavariaPlace =
    R"({"results":[{"id":2951839,"name":"Bavaria","latitude":49.0,"longitude":11.5,"elevation":481.0,)"
    R"("feature_code":"ADM1","country_code":"DE","timezone":"Europe/Berlin","country":"Germany"}],)"
    R"("generationtime_ms":0.41})";
// An answer without a results array, which the monitor reports as cityNotFoundText.
const QByteArray noPlace = R"({"generationtime_ms":0.3619194})";
// The answer's temperature, weather code and is_day come from the arguments;
// QByteArray::number(3.4) writes "3.4", so forecast(3.4, 3) parses back to 3.4 °C with code 3.
QByteArray forecast(double celsius, int code, int isDay = 1)
{
    return QByteArray(
               R"({"latitude":52.52,"longitude":13.419998,"generationtime_ms":0.0269413,)"
               R"("utc_offset_seconds":0,"timezone":"GMT","timezone_abbreviation":"GMT","elevation":38.0,)"
               R"("current_units":{"time":"iso8601","interval":"seconds","temperature_2m":"°C",)"
               R"("weather_code":"wmo code","is_day":""},"current":{"time":"2026-12-14T18:00",)"
               R"("interval":900,"temperature_2m":)") +
           QByteArray::number(celsius) + R"(,"weather_code":)" + QByteArray::number(code) + R"(,"is_day":)" +
           QByteArray::number(isDay) + "}}";
}

class WeatherMonitorTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        ASSERT_TRUE(m_server.listen());
        m_defaults = std::make_unique<platform::Defaults>(configHome() + QStringLiteral("/orvik"));
        m_defaults->set(WeatherMonitor::forecastURLKey,
                        m_server.url(QStringLiteral("/v1/forecast")).toString());
        m_defaults->set(WeatherMonitor::geocodingURLKey,
                        m_server.url(QStringLiteral("/v1/search")).toString());
        serveGeocoding(berlinPlace);
        serveForecast(forecast(3.4, 3));
        // The refresh queued at creation finds no widget yet, so each test starts from nothing.
        m_context.hasWidget = false;
        // The callback reads m_context through this on every call, so a test's later edits to
        // m_context take effect at the next refresh.
        m_monitor = std::make_unique<WeatherMonitor>(m_clock, m_http, m_location, *m_defaults,
                                                     [this] { return m_context; });
        // Runs the refresh queued by the constructor while hasWidget is still false.
        QCoreApplication::processEvents();
        m_context.hasWidget = true;
    }
    // The monitor and the defaults go before the home does: the defaults write what they hold
    // when they go, which would otherwise make the home again after it was removed.
    void TearDown() override
    {
        m_monitor.reset();
        m_defaults.reset();
        TempHomeTest::TearDown();
    }

    void serveGeocoding(const QByteArray& body, int status = 200)
    {
        LocalHttpServer::Response response;
        response.status = status;
        response.body = body;
        m_server.route(QStringLiteral("/v1/search"), response);
    }
    void serveForecast(const QByteArray& body, int status = 200)
    {
        LocalHttpServer::Response response;
        response.status = status;
        response.body = body;
        m_server.route(QStringLiteral("/v1/forecast"), response);
    }
    // Takes a whole Response for the fields the other overload cannot set, such as streamBytes and
    // neverAnswer.
    void serveForecast(const LocalHttpServer::Response& response)
    {
        m_server.route(QStringLiteral("/v1/forecast"), response);
    }
    int forecasts() const { return m_server.requestCount(QStringLiteral("/v1/forecast")); }
    int searches() const { return m_server.requestCount(QStringLiteral("/v1/search")); }
    // Refreshes and waits for the weather of a successful fetch.
    bool refreshAndWaitForWeather(bool force)
    {
        m_monitor->refresh(force);
        // The wait succeeds at once if a temperature is already shown, because failures keep the
        // last one; only the first call in a test really waits for a fetch.
        return QTest::qWaitFor([&] { return m_monitor->temperature().has_value(); }, 10000);
    }

    FakeClock m_clock;
    platform::NetworkHttpFetcher m_http;
    FakeLocationProvider m_location;
    LocalHttpServer m_server;
    std::unique_ptr<platform::Defaults> m_defaults;
    // The leading spaces and tab are trimmed, so the search asks for "Berlin".
    WeatherMonitor::Context m_context{true, QStringLiteral("  Berlin\t"), false};
    std::unique_ptr<WeatherMonitor> m_monitor;
};

TEST_F(WeatherMonitorTest, ACityIsGeocodedTrimmedAndItsWeatherPublished)
{
    ASSERT_TRUE(refreshAndWaitForWeather(false));
    EXPECT_DOUBLE_EQ(*m_monitor->temperature(), 3.4);
    EXPECT_EQ(m_monitor->symbolName(), QStringLiteral("cloud.fill"));
    EXPECT_EQ(m_monitor->conditionText(), QStringLiteral("Cloudy"));
    EXPECT_EQ(m_monitor->placeName(), QStringLiteral("Berlin"));
    EXPECT_EQ(m_monitor->errorText(), std::nullopt);

    // One geocoding search and then one forecast, in that order.
    ASSERT_EQ(m_server.requests().size(), 2);
    const QUrlQuery search(m_server.requests().at(0));
    EXPECT_EQ(search.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), QStringLiteral("Berlin"));
    const QUrlQuery weather(m_server.requests().at(1));
    // The forecast asks for the geocoded coordinates, not those in the forecast's own answer.
    EXPECT_EQ(weather.queryItemValue(QStringLiteral("latitude")), QStringLiteral("52.52437"));
    EXPECT_EQ(weather.queryItemValue(QStringLiteral("longitude")), QStringLiteral("13.41053"));
}

TEST_F(WeatherMonitorTest, ACityWithQueryCharactersStaysOneValue)
{
    // &, #, +, = and ? must be encoded to stay inside the name value. The trailing line break
    // survives, although the tab around "Berlin" was trimmed, so the trimming is not that of
    // QString::trimmed.
    m_context.weatherCity = QStringLiteral("Saint-Denis & Co #1+2=3?x\n");
    serveGeocoding(noPlace);
    m_monitor->refresh(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_monitor->errorText().has_value(); }, 10000));
    EXPECT_EQ(m_monitor->errorText(), WeatherMonitor::cityNotFoundText());
    const QUrl request = m_server.requests().last();
    const QUrlQuery query(request);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded),
              QStringLiteral("Saint-Denis & Co #1+2=3?x\n"))
        << "a line break is not trimmed";
    EXPECT_EQ(query.queryItemValue(QStringLiteral("count")), QStringLiteral("1"));
    // Three items: name, count and one more that this test does not inspect.
    EXPECT_EQ(query.queryItems().size(), 3);
}

TEST_F(WeatherMonitorTest, ASuccessHoldsOffTheSameQueryFor900Seconds)
{
    ASSERT_TRUE(refreshAndWaitForWeather(false));
    m_clock.advanceSeconds(60 * 14); // timer refreshes, all held off
    m_monitor->refresh(false);
    QTest::qWait(100);
    EXPECT_EQ(forecasts(), 1);
    m_clock.advanceSeconds(60); // 900 s after the success
    // No refresh is called here: the advanced clock alone triggers the fetch at 900 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return forecasts() == 2; }, 10000));

    // A forced refresh asks again even inside the hold-off.
    m_monitor->refresh(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return forecasts() == 3; }, 10000)) << "forced";

    // Fahrenheit is another query, and the answer is converted.
    m_context.useFahrenheit = true;
    m_monitor->refresh(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return forecasts() == 4; }, 10000));
    // The Celsius value stays shown until the new answer arrives, hence the wait: 3.4 °C is 38.12
    // °F.
    ASSERT_TRUE(QTest::qWaitFor([&] { return *m_monitor->temperature() > 30; }, 10000));
    EXPECT_DOUBLE_EQ(*m_monitor->temperature(), 3.4 * 9 / 5 + 32);
}

TEST_F(WeatherMonitorTest, FailuresChangeOnlyTheErrorTextAndAreRetried)
{
    ASSERT_TRUE(refreshAndWaitForWeather(false));

    // The four ways a forecast fails: a body that is not JSON, status 500 with a valid body, 64
    // MiB streamed, and JSON whose temperature is not a number.
    LocalHttpServer::Response garbage;
    garbage.body = "<html>Service Unavailable</html>";
    LocalHttpServer::Response serverError;
    serverError.status = 500;
    serverError.body = forecast(20, 0);
    LocalHttpServer::Response huge;
    huge.streamBytes = 64 * 1024 * 1024;
    LocalHttpServer::Response wrongShape;
    wrongShape.body = R"({"current":{"temperature_2m":"warm","weather_code":0}})";
    const struct {
        const char* name;
        LocalHttpServer::Response response;
    } failures[] = {
        {"garbage", garbage}, {"500", serverError}, {"huge body", huge}, {"wrong shape", wrongShape}};
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        serveForecast(failure.response);
        m_monitor->refresh(true);
        // The longer wait leaves room for the huge body.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_monitor->errorText().has_value(); }, 20000));
        EXPECT_EQ(m_monitor->errorText(), WeatherMonitor::weatherFailedText());
        EXPECT_DOUBLE_EQ(*m_monitor->temperature(), 3.4);
        EXPECT_EQ(m_monitor->placeName(), QStringLiteral("Berlin"));
        // Serving a good answer again clears the error text, so the next round's wait sees that
        // round's error and not the previous one.
        serveForecast(forecast(3.4, 3));
        m_monitor->refresh(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_monitor->errorText().has_value(); }, 10000));
    }
    // Only the huge case streams. Staying under 24 MiB of its 64 MiB shows the fetch stopped
    // reading long before the end.
    EXPECT_LT(m_server.streamedBytes(), 24 * 1024 * 1024) << "the huge body was given up early";

    // A failed fetch holds nothing off: the next plain refresh asks again.
    serveForecast(garbage);
    m_monitor->refresh(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_monitor->errorText().has_value(); }, 10000));
    const int before = forecasts();
    // A refresh that is not forced, made right after a failure, still reaches the server.
    m_monitor->refresh(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return forecasts() == before + 1; }, 10000));
}

TEST_F(WeatherMonitorTest, ANewCityWhoseFetchFailedIsRetriedAtTheNextRefresh)
{
    ASSERT_TRUE(refreshAndWaitForWeather(false));

    m_context.weatherCity = QStringLiteral("Nowhere");
    serveGeocoding(noPlace);
    m_monitor->refresh(false);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return m_monitor->errorText() == WeatherMonitor::cityNotFoundText(); }, 10000));
    const int searchesBefore = searches();
    // A city that failed is asked again by the next timer refresh, even though Berlin's success is
    // still inside its 900 s hold-off.
    m_clock.advanceSeconds(60); // the timer's next refresh, well within 900 s of Berlin's success
    EXPECT_TRUE(QTest::qWaitFor([&] { return searches() == searchesBefore + 1; }, 10000));
}

TEST_F(WeatherMonitorTest, ANeverAnsweringServerEndsInTheErrorText)
{
    LocalHttpServer::Response silent;
    // The server accepts the request but never replies, so the error can only come from the
    // monitor's own timeout, waited for with 15 s to spare.
    silent.neverAnswer = true;
    serveForecast(silent);
    m_monitor->refresh(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return forecasts() == 1; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_monitor->errorText().has_value(); },
                                WeatherMonitor::requestTimeoutMs + 15000));
    EXPECT_EQ(m_monitor->errorText(), WeatherMonitor::weatherFailedText());
}

TEST_F(WeatherMonitorTest, APlaceThatIsNoLocalityIsNamedByTheCityText)
{
    m_context.weatherCity = QStringLiteral("Bayern");
    serveGeocoding(bavariaPlace);
    m_monitor->refresh(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_monitor->placeName().has_value(); }, 10000));
    EXPECT_EQ(m_monitor->placeName(), QStringLiteral("Bayern"));
}

TEST_F(WeatherMonitorTest, WithoutACityTheUsersLocationIsAskedAsAllowed)
{
    // A city that is blank after trimming sends the monitor to the location provider.
    m_context.weatherCity = QStringLiteral(" ");
    for (const Authorization refused : {Authorization::denied, Authorization::restricted}) {
        m_location.setAuthorization(refused);
        m_monitor->refresh(true);
        // A refused authorization sets the error at once, without a wait, and no location is
        // requested.
        EXPECT_EQ(m_monitor->errorText(), WeatherMonitor::noLocationAccessText());
        EXPECT_EQ(m_location.locationRequests(), 0);
    }

    // Undecided: asked once; the answer refreshes by force and asks for the location.
    m_location.setAuthorization(Authorization::notDetermined);
    m_monitor->refresh(true);
    EXPECT_EQ(m_location.authorizationRequests(), 1);
    m_location.decide(Authorization::authorized);
    // The decision reaches the monitor through the event loop, which then makes the forced refresh
    // and the location request.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_location.locationRequests(), 1);

    m_location.fail();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_monitor->errorText(), WeatherMonitor::locationFailedText());

    m_monitor->refresh(true);
    m_location.locate({48.85, 2.35});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_monitor->errorText().has_value(); }, 10000));
    EXPECT_EQ(m_monitor->placeName(), std::nullopt) << "no name for the user's own location";
    EXPECT_DOUBLE_EQ(*m_monitor->temperature(), 3.4);
    // The provider's 48.85 goes out with five decimals.
    EXPECT_EQ(QUrlQuery(m_server.requests().last()).queryItemValue(QStringLiteral("latitude")),
              QStringLiteral("48.85000"));
    // No geocoding search is made on this path.
    EXPECT_EQ(searches(), 0);
}

TEST_F(WeatherMonitorTest, WithoutAWeatherWidgetNothingIsFetchedEvenWhenForced)
{
    m_context.hasWidget = false;
    // Neither a forced refresh nor an hour of timer refreshes fetches while no widget is present.
    m_monitor->refresh(true);
    m_clock.advanceSeconds(3600);
    QTest::qWait(200);
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST(OpenMeteoTest, WeatherCodesMapToSymbolsAndWords)
{
    const struct {
        int code;
        bool isDay;
        const char* symbol;
        const char* text;
    } cases[] = {
        {0, true, "sun.max.fill", "Clear"},
        {0, false, "moon.stars.fill", "Clear"},
        {2, true, "cloud.sun.fill", "Partly Cloudy"},
        {2, false, "cloud.moon.fill", "Partly Cloudy"},
        {3, true, "cloud.fill", "Cloudy"},
        {45, true, "cloud.fog.fill", "Foggy"},
        {53, true, "cloud.drizzle.fill", "Drizzle"},
        {63, true, "cloud.rain.fill", "Rain"},
        {73, true, "cloud.snow.fill", "Snow"},
        {95, false, "cloud.bolt.rain.fill", "Thunderstorms"},
        {42, true, "cloud.fill", "Unknown"},
    };
    for (const auto& c : cases) {
        const OpenMeteo::Condition condition = OpenMeteo::condition(c.code, c.isDay);
        EXPECT_EQ(condition.symbolName, QLatin1String(c.symbol)) << c.code;
        EXPECT_EQ(condition.text, QLatin1String(c.text)) << c.code;
    }
    // is_day 0 parses as isDay false, and a negative temperature parses unchanged.
    const auto night = OpenMeteo::parseForecast(forecast(-1.5, 0, 0));
    ASSERT_TRUE(night);
    EXPECT_FALSE(night->isDay);
    EXPECT_DOUBLE_EQ(night->temperatureCelsius, -1.5);
}

} // namespace
} // namespace orvik::test
