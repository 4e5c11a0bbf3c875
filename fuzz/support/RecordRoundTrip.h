#pragma once

#include "model/JsonCodec.h"

#include <QByteArray>
#include <QJsonValue>

#include <cstdint>
#include <cstdlib>

namespace orvik::fuzz {

// Decodes the bytes as stored JSON with `decode`; a value that decodes must encode with `encode`
// and decode again to the same value, or a save and restart would change what the user had.
template <typename Decode, typename Encode>
void checkRoundTrip(const std::uint8_t* data, std::size_t size, Decode&& decode, Encode&& encode)
{
    const auto json = parseJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!json.ok())
        return;
    const auto decoded = decode(json.value());
    if (!decoded.ok()) {
        (void)decoded.decodeError().codingPath;
        return;
    }
    const auto bytes = serializeJson(QJsonValue(encode(decoded.value())));
    if (!bytes)
        std::abort();
    const auto again = parseJson(*bytes);
    if (!again.ok())
        std::abort();
    const auto redecoded = decode(again.value());
    if (!redecoded.ok() || !(redecoded.value() == decoded.value()))
        std::abort();
}

} // namespace orvik::fuzz
