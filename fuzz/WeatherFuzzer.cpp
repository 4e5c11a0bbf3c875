// Answers of the weather service, to the forecast and to the geocoding request: whatever the
// server sends, a forecast read holds finite numbers and a place read a coordinate on the globe.
#include "widgets/OpenMeteo.h"

#include "support/FuzzEnvironment.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace orvik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto weather = OpenMeteo::parseForecast(body)) {
        if (!std::isfinite(weather->temperatureCelsius))
            std::abort();
        (void)OpenMeteo::condition(weather->weatherCode, weather->isDay);
    }
    if (const auto place = OpenMeteo::parseGeocoding(body)) {
        const platform::Coordinate& at = place->coordinate;
        if (!(std::abs(at.latitude) <= 90) || !(std::abs(at.longitude) <= 180))
            std::abort();
        (void)OpenMeteo::forecastRequest(QUrl(QStringLiteral("http://127.0.0.1:1/v1/forecast")), at);
    }
    return 0;
}
