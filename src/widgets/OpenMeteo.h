#pragma once

#include "platform/LocationProvider.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace orvik::OpenMeteo {

// The service's own addresses.
inline QString defaultForecastURL()
{
    return QStringLiteral("https://api.open-meteo.com/v1/forecast");
}
inline QString defaultGeocodingURL()
{
    return QStringLiteral("https://geocoding-api.open-meteo.com/v1/search");
}

// The current-weather request at `at`, in degrees Celsius.
QUrl forecastRequest(const QUrl& base, platform::Coordinate at);
// The request for the first place named `city`; the name is a query value, percent-encoded.
QUrl geocodingRequest(const QUrl& base, const QString& city);

struct CurrentWeather {
    double temperatureCelsius = 0;
    int weatherCode = 0;
    bool isDay = true;
};
// The current weather in a forecast answer; nothing when the answer is not one.
std::optional<CurrentWeather> parseForecast(const QByteArray& body);

struct Place {
    // The locality's name; empty when the place found is no locality (a region, a country).
    QString locality;
    platform::Coordinate coordinate;
};
// The first place of a geocoding answer; nothing when it has none or is not an answer.
std::optional<Place> parseGeocoding(const QByteArray& body);

struct Condition {
    QString symbolName;
    QString text;
};
// The symbol and words for a WMO weather code, by day or by night.
Condition condition(int weatherCode, bool isDay);

} // namespace orvik::OpenMeteo
