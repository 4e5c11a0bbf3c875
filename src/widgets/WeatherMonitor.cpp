#include "widgets/WeatherMonitor.h"

#include "model/DockStore.h"
#include "platform/files/Defaults.h"
#include "platform/HttpFetcher.h"
#include "platform/linux/dbus/GeoClueLocation.h"
#include "platform/linux/network/LoadedHttpFetcher.h"
#include "widgets/OpenMeteo.h"

#include <QMetaObject>

namespace orvik {
namespace {

// Answers of the weather service are small; anything larger is not one.
constexpr qint64 maximumAnswerBytes = 1024 * 1024;

// Spaces and tabs only: a line break is part of the city.
QString trimmedHorizontally(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    auto isHorizontal = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && isHorizontal(text[from]))
        ++from;
    while (to > from && isHorizontal(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

template <typename T> bool store(std::optional<T>& field, const std::optional<T>& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

WeatherMonitor::WeatherMonitor(platform::Clock& clock, platform::HttpFetcher& http,
                               platform::LocationProvider& location, platform::Defaults& defaults,
                               ContextProvider context, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_http(http)
    , m_location(location)
    , m_defaults(defaults)
    , m_context(std::move(context))
    , m_poll(clock, refreshIntervalMs, [this] { refresh(false); })
{
    platform::LocationProvider::Handlers handlers;
    handlers.authorizationChanged = [this] {
        QMetaObject::invokeMethod(
            this, [this] { refresh(true); }, Qt::QueuedConnection);
    };
    handlers.located = [this](platform::Coordinate coordinate) {
        QMetaObject::invokeMethod(
            this,
            [this, coordinate] {
                // No keyless service names a place from its coordinates: the weather comes
                // without a place name.
                fetchLocation(coordinate, std::nullopt, m_lastQuery.value_or(QString()));
            },
            Qt::QueuedConnection);
    };
    handlers.failed = [this] {
        QMetaObject::invokeMethod(
            this, [this] { setErrorText(locationFailedText()); }, Qt::QueuedConnection);
    };
    m_location.setHandlers(std::move(handlers));

    QMetaObject::invokeMethod(
        this, [this] { refresh(false); }, Qt::QueuedConnection);
}

WeatherMonitor::~WeatherMonitor()
{
    m_location.setHandlers({});
}

namespace {
WeatherMonitor* madeWeatherMonitor = nullptr;
} // namespace

WeatherMonitor& WeatherMonitor::shared()
{
    static auto* monitor =
        new WeatherMonitor(platform::Clock::system(), platform::LoadedHttpFetcher::shared(),
                           platform::GeoClueLocation::shared(), platform::Defaults::shared(), [] {
                               const DockStore& store = DockStore::shared();
                               return Context{store.hasWidget(WidgetKind::weather),
                                              store.settings().weatherCity, store.settings().useFahrenheit};
                           });
    madeWeatherMonitor = monitor;
    return *monitor;
}

WeatherMonitor* WeatherMonitor::sharedIfMade()
{
    return madeWeatherMonitor;
}

QString WeatherMonitor::noLocationAccessText()
{
    return QStringLiteral("No location access \u00B7 enter a city in Settings");
}

QString WeatherMonitor::locationFailedText()
{
    return QStringLiteral("Couldn't get location");
}

QString WeatherMonitor::cityNotFoundText()
{
    return QStringLiteral("City not found");
}

QString WeatherMonitor::weatherFailedText()
{
    return QStringLiteral("Couldn't load weather");
}

void WeatherMonitor::refresh(bool force)
{
    const Context context = m_context ? m_context() : Context{};
    if (!m_poll.keep(context.hasWidget))
        return;
    const QString city = trimmedHorizontally(context.weatherCity);
    const QString query =
        city + u'|' + (context.useFahrenheit ? QStringLiteral("true") : QStringLiteral("false"));
    // Held off only when the last success was for this very query, so a new city whose fetch
    // failed is tried again at the next refresh.
    if (!force && m_lastQuery == query && m_lastFetch && m_lastFetchQuery == query &&
        m_clock.secondsSince(*m_lastFetch) < holdOffSeconds)
        return;
    m_lastQuery = query;

    if (!city.isEmpty()) {
        fetchCity(city, query);
        return;
    }
    switch (m_location.authorization()) {
    case platform::LocationProvider::Authorization::restricted:
    case platform::LocationProvider::Authorization::denied:
        setErrorText(noLocationAccessText());
        return;
    case platform::LocationProvider::Authorization::notDetermined:
        m_location.requestAuthorization();
        return;
    case platform::LocationProvider::Authorization::authorized:
        m_location.requestLocation();
        return;
    }
}

QUrl WeatherMonitor::serviceURL(const QString& key, const QString& fallback) const
{
    const QString stored = m_defaults.string(key);
    return QUrl(stored.isEmpty() ? fallback : stored);
}

void WeatherMonitor::fetchCity(const QString& city, const QString& query)
{
    const QUrl request =
        OpenMeteo::geocodingRequest(serviceURL(geocodingURLKey, OpenMeteo::defaultGeocodingURL()), city);
    platform::HttpFetcher::Limits limits;
    limits.timeoutMs = requestTimeoutMs;
    limits.maximumBytes = maximumAnswerBytes;
    m_http.get(request, limits, this, [this, city, query](std::optional<QByteArray> body) {
        const std::optional<OpenMeteo::Place> place = body ? OpenMeteo::parseGeocoding(*body) : std::nullopt;
        if (!place) {
            setErrorText(cityNotFoundText());
            forgetSuccess(query);
            return;
        }
        fetchLocation(place->coordinate, place->locality.isEmpty() ? city : place->locality, query);
    });
}

void WeatherMonitor::fetchLocation(platform::Coordinate coordinate, const std::optional<QString>& placeName,
                                   const QString& query)
{
    const QUrl request =
        OpenMeteo::forecastRequest(serviceURL(forecastURLKey, OpenMeteo::defaultForecastURL()), coordinate);
    platform::HttpFetcher::Limits limits;
    limits.timeoutMs = requestTimeoutMs;
    limits.maximumBytes = maximumAnswerBytes;
    m_http.get(request, limits, this, [this, placeName, query](std::optional<QByteArray> body) {
        const std::optional<OpenMeteo::CurrentWeather> weather =
            body ? OpenMeteo::parseForecast(*body) : std::nullopt;
        if (!weather) {
            setErrorText(weatherFailedText());
            forgetSuccess(query);
            return;
        }
        // The unit is the one set now, when the answer arrives.
        const Context context = m_context ? m_context() : Context{};
        const double temperature = context.useFahrenheit ? weather->temperatureCelsius * 9.0 / 5.0 + 32.0
                                                         : weather->temperatureCelsius;
        const OpenMeteo::Condition condition = OpenMeteo::condition(weather->weatherCode, weather->isDay);
        if (store(m_temperature, std::optional<double>(temperature)))
            emit temperatureChanged();
        if (store(m_symbolName, std::optional<QString>(condition.symbolName)))
            emit symbolNameChanged();
        if (store(m_conditionText, std::optional<QString>(condition.text)))
            emit conditionTextChanged();
        if (store(m_placeName, placeName))
            emit placeNameChanged();
        setErrorText(std::nullopt);
        m_lastFetch = m_clock.monotonicMs();
        m_lastFetchQuery = query;
    });
}

void WeatherMonitor::forgetSuccess(const QString& query)
{
    // The last success of this query no longer holds off the next refresh: a failed fetch is
    // tried again at the next one.
    if (m_lastFetchQuery == query)
        m_lastFetch.reset();
}

void WeatherMonitor::setErrorText(const std::optional<QString>& text)
{
    if (store(m_errorText, text))
        emit errorTextChanged();
}

} // namespace orvik
