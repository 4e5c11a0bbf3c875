#pragma once

#include "model/Decoded.h"

#include <QByteArray>
#include <QJsonValue>

#include <optional>

namespace orvik {

// Bytes to a JSON array or object. Invalid UTF-8, too deep nesting, numbers out of range and
// any other syntax error fail with the parser's message.
Decoded<QJsonValue> parseJson(const QByteArray& bytes);

// The first elements of a JSON array, cut from its bytes without parsing the rest, and how many
// elements the whole array holds.
struct JsonArrayHead {
    QByteArray bytes;
    qsizetype elements = 0;
};
// `bytes` cut after the first `most` elements of the array they hold and closed again: parsing
// an array of hundreds of thousands took seconds where only its head is used. None when `bytes`
// hold no array or one of `most` elements or fewer (parse them whole then). Only the head is
// checked to be JSON when it is parsed; the rest is only counted, by the commas between its
// elements.
std::optional<JsonArrayHead> jsonArrayHead(const QByteArray& bytes, qsizetype most);

// A JSON array or object to compact bytes; fails (none) when the value holds a number that
// JSON cannot express (NaN or an infinity), as the value would not read back.
std::optional<QByteArray> serializeJson(const QJsonValue& value);

} // namespace orvik
