#pragma once

#include "model/Decoded.h"
#include "model/RawValueEnum.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <algorithm>
#include <limits>
#include <optional>

// Strict reading of stored JSON, shared by the record decoders. Every reader keeps the first
// failure and, once failed, returns harmless placeholders, so a decoder reads its fields in a
// row and checks once at the end.
namespace orvik::json {

// "a string", "a number", "null", ... for error texts.
QString describe(const QJsonValue& value);

// The error of a nested value, its path placed under `parent` ("kind", "[3]").
DecodeError nestedError(const DecodeError& error, const QString& parent);

// "[3].kind: Invalid number of keys found, expected one.": the failure with its place.
QString errorText(const DecodeError& error);

// The path segment of an array element.
QString indexSegment(qsizetype index);

class ObjectReader {
public:
    // Fails at once when `json` is not an object.
    explicit ObjectReader(const QJsonValue& json);

    bool ok() const { return !m_error.has_value(); }
    const DecodeError& error() const { return *m_error; }
    const QJsonObject& object() const { return m_object; }

    // Required members: present, not null, of the right type. Numbers must be finite.
    double number(const QString& key);
    bool boolean(const QString& key);
    QString string(const QString& key);
    QUuid uuid(const QString& key);
    QJsonObject objectMember(const QString& key);
    QJsonArray arrayMember(const QString& key);
    // Present and not null, any type.
    QJsonValue value(const QString& key);

    // Optional number: missing or null is none.
    std::optional<double> optionalNumber(const QString& key);

    template <RawValueEnum E> E enumeration(const QString& key) {
        const QString text = string(key);
        if (!ok())
            return E{};
        if (const auto value = fromRawValue<E>(text))
            return *value;
        failAt(key, invalidRawValueText(QString::fromLatin1(EnumRawValues<E>::typeName.data(),
                                                            qsizetype(EnumRawValues<E>::typeName.size())),
                                        text));
        return E{};
    }

    // A member read by another decoder; its failure becomes this reader's, under `key`.
    template <typename T, typename Decode> T nested(const QString& key, Decode&& decode) {
        const QJsonValue json = value(key);
        if (!ok())
            return T{};
        auto result = decode(json);
        if (!result.ok()) {
            m_error = nestedError(result.decodeError(), key);
            return T{};
        }
        return std::move(result).value();
    }

    void failAt(const QString& key, const QString& description);

    static QString invalidRawValueText(const QString& typeName, const QString& text);

private:
    QJsonValue required(const QString& key, const char* expected);

    QJsonObject m_object;
    std::optional<DecodeError> m_error;
};

// Reads a finite number (for values that are not members, e.g. array elements).
Decoded<double> readNumber(const QJsonValue& value);
// Reads a whole number that fits signed 64 bits.
Decoded<qint64> readInt64(const QJsonValue& value);

// What a tolerant read of stored lists left out: how many elements of how many, and why the
// first one left out could not be read.
struct LeftOut {
    qsizetype count = 0;
    qsizetype total = 0;
    std::optional<DecodeError> first;
    // Elements not read at all, as they lie beyond the most their list is read with.
    qsizetype beyond = 0;

    // One element read (`error` none) or left out.
    void note(const std::optional<DecodeError>& error);
    // `elements` passed over unread, beyond the most their list is read with.
    void passOver(qsizetype elements);
    // Adds what a read of a nested list left out, its paths placed under `parent`.
    void add(const LeftOut& nested, const QString& parent);
    bool any() const { return count > 0; }
    bool anyBeyond() const { return beyond > 0; }
    // "[3].kind: Invalid number of keys found, expected one."
    QString firstReason() const;
};

// Every element through `decode`, the first `most` of them; an element that fails is left out and
// noted in `leftOut`, and so are the elements beyond `most`, unread. Only a value that is no list
// at all fails.
template <typename T, typename Decode>
Decoded<QList<T>> readReadableElements(const QJsonValue& json, Decode&& decode, LeftOut& leftOut,
                                       qsizetype most = std::numeric_limits<qsizetype>::max())
{
    if (!json.isArray())
        return Decoded<QList<T>>::failure(
            QStringLiteral("Expected to decode Array but found %1 instead.").arg(describe(json)));
    const QJsonArray array = json.toArray();
    const qsizetype read = std::min(array.size(), most);
    leftOut.passOver(array.size() - read);
    QList<T> list;
    list.reserve(read);
    for (qsizetype i = 0; i < read; ++i) {
        auto element = decode(array.at(i));
        if (element.ok()) {
            leftOut.note(std::nullopt);
            list.append(std::move(element).value());
        } else {
            leftOut.note(nestedError(element.decodeError(), indexSegment(i)));
        }
    }
    return list;
}

// Every element through `decode`; the first failing element fails the whole list.
template <typename T, typename Decode> Decoded<QList<T>> readList(const QJsonValue& json, Decode&& decode)
{
    LeftOut leftOut;
    auto list = readReadableElements<T>(json, std::forward<Decode>(decode), leftOut);
    if (list.ok() && leftOut.any())
        return Decoded<QList<T>>(*leftOut.first);
    return list;
}

} // namespace orvik::json
