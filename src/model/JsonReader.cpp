/*
 * Implements the strict readers that record decoders share. ObjectReader takes a value once and
 * either keeps its object or fails at once. Each member accessor first goes through required(),
 * which checks that the key is present and not null, and then applies its own type check. failAt
 * keeps only the first failure, and every later call sees !ok() and returns an empty placeholder,
 * so a decoder can read all its fields and test ok() once. Paths are joined by nestedError,
 * errorText renders "path: description", and LeftOut tallies what tolerant list reads skipped.
 */
#include "model/JsonReader.h"

#include "model/UuidText.h"

#include <cmath>
#include <limits>

namespace orvik::json {

// Only Undefined leaves the switch and reaches the final "nothing".
QString describe(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a bool");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("a dictionary");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// A child path that starts with "[" is appended directly, any other after a dot: parent "items"
// with child "[3].kind" gives "items[3].kind", and parent "[3]" with child "kind" gives
// "[3].kind". An empty child path leaves the parent alone.
DecodeError nestedError(const DecodeError& error, const QString& parent) {
    QString path = parent;
    if (!error.codingPath.isEmpty()) {
        if (!error.codingPath.startsWith(QLatin1Char('[')))
            path += QLatin1Char('.');
        path += error.codingPath;
    }
    return DecodeError{error.description, path};
}

// Without a path the failure belongs to the top value, so only its description is shown.
QString errorText(const DecodeError& error)
{
    if (error.codingPath.isEmpty())
        return error.description;
    return error.codingPath + QStringLiteral(": ") + error.description;
}

QString indexSegment(qsizetype index) {
    return QStringLiteral("[%1]").arg(index);
}

// On a non-object, m_object stays empty and the error has an empty path, as the value itself is
// what failed.
ObjectReader::ObjectReader(const QJsonValue& json) {
    if (json.isObject())
        m_object = json.toObject();
    else
        m_error = DecodeError{
            QStringLiteral("Expected to decode Dictionary but found %1 instead.").arg(describe(json)), {}};
}

// Later failures are dropped, so the message always names the earliest bad field.
void ObjectReader::failAt(const QString& key, const QString& description) {
    if (!m_error)
        m_error = DecodeError{description, key};
}

QString ObjectReader::invalidRawValueText(const QString& typeName, const QString& text) {
    return QStringLiteral("Cannot initialize %1 from invalid String value %2").arg(typeName, text);
}

// Returns an empty value when the reader has already failed or the key is missing. A present null
// records a failure but is still returned, so callers must test ok() after the call. `expected`
// only fills the null message; value() passes "a", which gives "Expected a value but found null
// instead."
QJsonValue ObjectReader::required(const QString& key, const char* expected) {
    if (!ok())
        return {};
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd()) {
        failAt(key, QStringLiteral("No value associated with key \"%1\".").arg(key));
        return {};
    }
    const QJsonValue value = it.value();
    if (value.isNull())
        failAt(key, QStringLiteral("Expected %1 value but found null instead.").arg(QLatin1String(expected)));
    return value;
}

QJsonValue ObjectReader::value(const QString& key) {
    return required(key, "a");
}

// Type and finiteness checks come from readNumber, whose message is filed under this key.
double ObjectReader::number(const QString& key) {
    const QJsonValue value = required(key, "Double");
    if (!ok())
        return 0;
    auto result = readNumber(value);
    if (!result.ok()) {
        failAt(key, result.error());
        return 0;
    }
    return *result;
}

// Reads the object directly instead of through required(), so a missing or null member is none
// without failing. A present member that is not a finite number still fails.
std::optional<double> ObjectReader::optionalNumber(const QString& key) {
    if (!ok())
        return std::nullopt;
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    auto result = readNumber(value);
    if (!result.ok()) {
        failAt(key, result.error());
        return std::nullopt;
    }
    return *result;
}

bool ObjectReader::boolean(const QString& key) {
    const QJsonValue value = required(key, "Bool");
    if (!ok())
        return false;
    if (!value.isBool()) {
        failAt(key, QStringLiteral("Expected to decode Bool but found %1 instead.").arg(describe(value)));
        return false;
    }
    return value.toBool();
}

QString ObjectReader::string(const QString& key) {
    const QJsonValue value = required(key, "String");
    if (!ok())
        return {};
    if (!value.isString()) {
        failAt(key, QStringLiteral("Expected to decode String but found %1 instead.").arg(describe(value)));
        return {};
    }
    return value.toString();
}

// A failure inside string() is already recorded, so only a text that does not parse adds one here.
QUuid ObjectReader::uuid(const QString& key) {
    const QString text = string(key);
    if (!ok())
        return {};
    const auto id = parseUuidText(text);
    if (!id) {
        failAt(key, QStringLiteral("Attempted to decode UUID from invalid UUID string."));
        return {};
    }
    return *id;
}

QJsonObject ObjectReader::objectMember(const QString& key) {
    const QJsonValue value = required(key, "Dictionary");
    if (!ok())
        return {};
    if (!value.isObject()) {
        failAt(key,
               QStringLiteral("Expected to decode Dictionary but found %1 instead.").arg(describe(value)));
        return {};
    }
    return value.toObject();
}

QJsonArray ObjectReader::arrayMember(const QString& key) {
    const QJsonValue value = required(key, "Array");
    if (!ok())
        return {};
    if (!value.isArray()) {
        failAt(key, QStringLiteral("Expected to decode Array but found %1 instead.").arg(describe(value)));
        return {};
    }
    return value.toArray();
}

// Infinities and NaN fail here, as they could not be written back as JSON.
Decoded<double> readNumber(const QJsonValue& value) {
    if (!value.isDouble())
        return Decoded<double>::failure(
            QStringLiteral("Expected to decode Double but found %1 instead.").arg(describe(value)));
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return Decoded<double>::failure(
            QStringLiteral("Number %1 is not representable in JSON.").arg(number));
    return number;
}

Decoded<qint64> readInt64(const QJsonValue& value) {
    if (!value.isDouble())
        return Decoded<qint64>::failure(
            QStringLiteral("Expected to decode Int64 but found %1 instead.").arg(describe(value)));
    // Whole numbers that fit 64 bits are kept exactly by the parser; toInteger() gives its
    // default for anything else (a fraction, or a number beyond 64 bits held as a double).
    constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
    const qint64 whole = value.toInteger(sentinel);
    if (whole == sentinel) {
        // The sentinel itself is a legal value; tell it apart from "not a whole number".
        const double number = value.toDouble();
        // -2^63 is exactly representable as a double, so this comparison can tell the legal
        // minimum apart; 1.5 or 1e19 fall through to the failure.
        if (number == -9223372036854775808.0)
            return sentinel;
        return Decoded<qint64>::failure(
            QStringLiteral("Parsed JSON number <%1> does not fit in Int64.").arg(number, 0, 'g', 17));
    }
    return whole;
}

// total counts every element looked at; count counts only failures; first keeps the earliest
// failure.
void LeftOut::note(const std::optional<DecodeError>& error)
{
    ++total;
    if (!error)
        return;
    ++count;
    if (!first)
        first = error;
}

// Unread elements count toward total and beyond but not toward count, so any() stays false for
// them.
void LeftOut::passOver(qsizetype elements)
{
    total += elements;
    beyond += elements;
}

// The nested first reason is taken only when none is kept yet. Its path is placed under `parent`,
// so "[2].kind" under "items" becomes "items[2].kind".
void LeftOut::add(const LeftOut& nested, const QString& parent)
{
    total += nested.total;
    count += nested.count;
    beyond += nested.beyond;
    if (!first && nested.first)
        first = nestedError(*nested.first, parent);
}

// Empty when nothing was left out.
QString LeftOut::firstReason() const
{
    return first ? errorText(*first) : QString();
}

} // namespace orvik::json
