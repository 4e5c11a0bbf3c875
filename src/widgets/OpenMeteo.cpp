#include "widgets/OpenMeteo.h"

#include "platform/OutsideText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrlQuery>

#include <cmath>

namespace orvik::OpenMeteo {
namespace {

// Coordinates written with a dot whatever the locale, to five places (about a metre).
QString coordinateText(double degrees)
{
    return QString::number(degrees, 'f', 5);
}

std::optional<QJsonObject> jsonObject(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<double> finiteNumber(const QJsonValue& value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

} // namespace

QUrl forecastRequest(const QUrl& base, platform::Coordinate at)
{
    QUrl url = base;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("latitude"), coordinateText(at.latitude));
    query.addQueryItem(QStringLiteral("longitude"), coordinateText(at.longitude));
    query.addQueryItem(QStringLiteral("current"), QStringLiteral("temperature_2m,weather_code,is_day"));
    query.addQueryItem(QStringLiteral("temperature_unit"), QStringLiteral("celsius"));
    url.setQuery(query);
    return url;
}

QUrl geocodingRequest(const QUrl& base, const QString& city)
{
    QUrl url = base;
    QUrlQuery query;
    // Every character that means something in a query is encoded, so the city cannot add or
    // change parameters.
    QString name = QString::fromLatin1(QUrl::toPercentEncoding(city));
    query.addQueryItem(QStringLiteral("name"), name);
    query.addQueryItem(QStringLiteral("count"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("json"));
    url.setQuery(query);
    return url;
}

std::optional<CurrentWeather> parseForecast(const QByteArray& body)
{
    const std::optional<QJsonObject> root = jsonObject(body);
    if (!root)
        return std::nullopt;
    const QJsonValue current = root->value(QStringLiteral("current"));
    if (!current.isObject())
        return std::nullopt;
    const QJsonObject fields = current.toObject();
    const std::optional<double> temperature = finiteNumber(fields.value(QStringLiteral("temperature_2m")));
    const std::optional<double> code = finiteNumber(fields.value(QStringLiteral("weather_code")));
    if (!temperature || !code || *code < 0 || *code > 1000)
        return std::nullopt;
    CurrentWeather weather;
    weather.temperatureCelsius = *temperature;
    weather.weatherCode = int(*code);
    const std::optional<double> isDay = finiteNumber(fields.value(QStringLiteral("is_day")));
    weather.isDay = !isDay || *isDay != 0;
    return weather;
}

std::optional<Place> parseGeocoding(const QByteArray& body)
{
    const std::optional<QJsonObject> root = jsonObject(body);
    if (!root)
        return std::nullopt;
    const QJsonArray results = root->value(QStringLiteral("results")).toArray();
    if (results.isEmpty() || !results.first().isObject())
        return std::nullopt;
    const QJsonObject first = results.first().toObject();
    const std::optional<double> latitude = finiteNumber(first.value(QStringLiteral("latitude")));
    const std::optional<double> longitude = finiteNumber(first.value(QStringLiteral("longitude")));
    if (!latitude || !longitude || std::abs(*latitude) > 90 || std::abs(*longitude) > 180)
        return std::nullopt;
    Place place;
    place.coordinate = {*latitude, *longitude};
    // Populated places have feature codes PPL, PPLA, PPLC, …; a region or a country is no
    // locality.
    const QString featureCode = first.value(QStringLiteral("feature_code")).toString();
    if (featureCode.isEmpty() || featureCode.startsWith(QLatin1String("PPL")))
        place.locality = platform::boundedText(first.value(QStringLiteral("name")).toString());
    return place;
}

Condition condition(int code, bool isDay)
{
    auto pick = [isDay](const char* day, const char* night) {
        return QString::fromLatin1(isDay ? day : night);
    };
    switch (code) {
    case 0:
        return {pick("sun.max.fill", "moon.stars.fill"), QStringLiteral("Clear")};
    case 1:
        return {pick("cloud.sun.fill", "cloud.moon.fill"), QStringLiteral("Mostly Clear")};
    case 2:
        return {pick("cloud.sun.fill", "cloud.moon.fill"), QStringLiteral("Partly Cloudy")};
    case 3:
        return {QStringLiteral("cloud.fill"), QStringLiteral("Cloudy")};
    case 45:
    case 48:
        return {QStringLiteral("cloud.fog.fill"), QStringLiteral("Foggy")};
    case 51:
    case 53:
    case 55:
        return {QStringLiteral("cloud.drizzle.fill"), QStringLiteral("Drizzle")};
    case 56:
    case 57:
        return {QStringLiteral("cloud.sleet.fill"), QStringLiteral("Freezing Drizzle")};
    case 61:
    case 63:
        return {QStringLiteral("cloud.rain.fill"), QStringLiteral("Rain")};
    case 65:
        return {QStringLiteral("cloud.heavyrain.fill"), QStringLiteral("Heavy Rain")};
    case 66:
    case 67:
        return {QStringLiteral("cloud.sleet.fill"), QStringLiteral("Freezing Rain")};
    case 71:
    case 73:
    case 77:
        return {QStringLiteral("cloud.snow.fill"), QStringLiteral("Snow")};
    case 75:
        return {QStringLiteral("cloud.snow.fill"), QStringLiteral("Heavy Snow")};
    case 80:
    case 81:
        return {QStringLiteral("cloud.rain.fill"), QStringLiteral("Rain Showers")};
    case 82:
        return {QStringLiteral("cloud.heavyrain.fill"), QStringLiteral("Heavy Rain Showers")};
    case 85:
    case 86:
        return {QStringLiteral("cloud.snow.fill"), QStringLiteral("Snow Showers")};
    case 95:
        return {QStringLiteral("cloud.bolt.rain.fill"), QStringLiteral("Thunderstorms")};
    case 96:
    case 99:
        return {QStringLiteral("cloud.bolt.rain.fill"), QStringLiteral("Thunderstorms with Hail")};
    default:
        return {QStringLiteral("cloud.fill"), QStringLiteral("Unknown")};
    }
}

} // namespace orvik::OpenMeteo
