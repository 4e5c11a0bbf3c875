#pragma once

#include "platform/Clock.h"
#include "platform/LocationProvider.h"
#include "system/NeededPoll.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvik {

namespace platform {
class Defaults;
class HttpFetcher;
} // namespace platform

// The current weather for the weather widget: at the city the user typed in the widget's
// settings, else at the user's own location. It looks every 60 s while the dock holds a weather
// widget (without one it keeps no timer, and refresh() is to be called when the items change),
// but asks the weather service again for the same city and unit only after 15 minutes unless
// forced. The service is Open-Meteo (no key); its addresses are read from the defaults keys
// below at each request, the built-in ones when the keys are not set.
class WeatherMonitor final : public QObject {
    Q_OBJECT

public:
    // What a refresh reads from the dock: whether it holds a weather widget, and the settings.
    struct Context {
        bool hasWidget = false;
        QString weatherCity;
        bool useFahrenheit = false;
    };
    using ContextProvider = std::function<Context()>;

    static constexpr int refreshIntervalMs = 60000;
    static constexpr double holdOffSeconds = 900;
    static constexpr int requestTimeoutMs = 15000;

    // Defaults keys (application domain) of the weather service's addresses.
    static inline const QString forecastURLKey = QStringLiteral("weather.forecastURL");
    static inline const QString geocodingURLKey = QStringLiteral("weather.geocodingURL");

    WeatherMonitor(platform::Clock& clock, platform::HttpFetcher& http, platform::LocationProvider& location,
                   platform::Defaults& defaults, ContextProvider context, QObject* parent = nullptr);
    ~WeatherMonitor() override;

    static WeatherMonitor& shared();
    // The shared monitor if something asked for it already, else null: a dock without its
    // tile never makes it, nor loads what it talks to.
    static WeatherMonitor* sharedIfMade();

    // The temperature in the unit the setting had when it arrived.
    std::optional<double> temperature() const { return m_temperature; }
    // The condition's symbol ("cloud.sun.fill") and its words ("Partly Cloudy").
    const std::optional<QString>& symbolName() const { return m_symbolName; }
    const std::optional<QString>& conditionText() const { return m_conditionText; }
    // The name of the place the weather is for; nothing for the user's own location.
    const std::optional<QString>& placeName() const { return m_placeName; }
    // The last failure in words (one of the texts below); nothing after a success.
    const std::optional<QString>& errorText() const { return m_errorText; }

    // Fetches the weather unless the dock holds no weather widget or, without `force`, the same
    // query succeeded less than 15 minutes ago.
    void refresh(bool force = false);

    static QString noLocationAccessText(); // "No location access · enter a city in Settings"
    static QString locationFailedText();   // "Couldn't get location"
    static QString cityNotFoundText();     // "City not found"
    static QString weatherFailedText();    // "Couldn't load weather"

signals:
    void temperatureChanged();
    void symbolNameChanged();
    void conditionTextChanged();
    void placeNameChanged();
    void errorTextChanged();

private:
    void fetchCity(const QString& city, const QString& query);
    void fetchLocation(platform::Coordinate coordinate, const std::optional<QString>& placeName,
                       const QString& query);
    void forgetSuccess(const QString& query);
    void setErrorText(const std::optional<QString>& text);
    QUrl serviceURL(const QString& key, const QString& fallback) const;

    platform::Clock& m_clock;
    platform::HttpFetcher& m_http;
    platform::LocationProvider& m_location;
    platform::Defaults& m_defaults;
    ContextProvider m_context;

    std::optional<double> m_temperature;
    std::optional<QString> m_symbolName;
    std::optional<QString> m_conditionText;
    std::optional<QString> m_placeName;
    std::optional<QString> m_errorText;

    // When weather was last received (monotonic ms), and for which query.
    std::optional<qint64> m_lastFetch;
    QString m_lastFetchQuery;
    // The query of the last refresh that was not held off.
    std::optional<QString> m_lastQuery;
    NeededPoll m_poll;
};

} // namespace orvik
