#include "model/JsonCodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

namespace orvik {

namespace {

// Values built by our own encoders are at most a few levels deep; the bound only keeps a
// hand-made value from exhausting the stack.
bool onlyFiniteNumbers(const QJsonValue& value, int depth = 0) {
    if (depth > 256)
        return false;
    if (value.isDouble())
        return std::isfinite(value.toDouble());
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue& element : array) {
            if (!onlyFiniteNumbers(element, depth + 1))
                return false;
        }
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!onlyFiniteNumbers(it.value(), depth + 1))
                return false;
        }
    }
    return true;
}

} // namespace

Decoded<QJsonValue> parseJson(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return Decoded<QJsonValue>::failure(
            QStringLiteral("The given data was not valid JSON: %1 at offset %2.")
                .arg(error.errorString())
                .arg(error.offset));
    if (document.isArray())
        return QJsonValue(document.array());
    if (document.isObject())
        return QJsonValue(document.object());
    return Decoded<QJsonValue>::failure(QStringLiteral("The given data was not valid JSON."));
}

std::optional<JsonArrayHead> jsonArrayHead(const QByteArray& bytes, qsizetype most)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype at = 0;
    while (at < size && isSpace(data[at]))
        ++at;
    if (at == size || data[at] != '[' || most < 1)
        return std::nullopt;
    qsizetype depth = 0;
    qsizetype commas = 0;
    qsizetype cut = -1;
    bool anyElement = false;
    bool inString = false;
    for (; at < size; ++at) {
        const char c = data[at];
        if (inString) {
            if (c == '\\')
                ++at;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '[' || c == '{') {
            anyElement = anyElement || depth > 0;
            ++depth;
        } else if (c == ']' || c == '}') {
            if (--depth == 0)
                break;
        } else if (c == ',' && depth == 1) {
            if (++commas == most)
                cut = at;
        } else if (!isSpace(c)) {
            anyElement = true;
            inString = c == '"';
        }
    }
    if (cut < 0)
        return std::nullopt;
    return JsonArrayHead{bytes.left(cut) + ']', commas + (anyElement ? 1 : 0)};
}

std::optional<QByteArray> serializeJson(const QJsonValue& value) {
    if (!onlyFiniteNumbers(value))
        return std::nullopt;
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return std::nullopt;
}

} // namespace orvik
