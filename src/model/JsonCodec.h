#pragma once

#include "model/Decoded.h"

#include <QByteArray>
#include <QJsonValue>

#include <optional>

namespace orvik {

// Bytes to a JSON array or object. Invalid UTF-8, too deep nesting, numbers out of range and
// any other syntax error fail with the parser's message.
Decoded<QJsonValue> parseJson(const QByteArray& bytes);

// A JSON array or object to compact bytes; fails (none) when the value holds a number that
// JSON cannot express (NaN or an infinity), as the value would not read back.
std::optional<QByteArray> serializeJson(const QJsonValue& value);

} // namespace orvik
