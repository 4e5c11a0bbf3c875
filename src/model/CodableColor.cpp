#include "model/CodableColor.h"

#include "model/JsonReader.h"

namespace orvik {

QJsonObject CodableColor::toJson() const {
    return QJsonObject{{QStringLiteral("r"), r},
                       {QStringLiteral("g"), g},
                       {QStringLiteral("b"), b},
                       {QStringLiteral("a"), a}};
}

Decoded<CodableColor> CodableColor::fromJson(const QJsonValue& json) {
    json::ObjectReader reader(json);
    CodableColor color;
    color.r = reader.number(QStringLiteral("r"));
    color.g = reader.number(QStringLiteral("g"));
    color.b = reader.number(QStringLiteral("b"));
    color.a = reader.number(QStringLiteral("a"));
    if (!reader.ok())
        return reader.error();
    return color;
}

size_t qHash(const CodableColor& color, size_t seed) noexcept {
    return qHashMulti(seed, color.r, color.g, color.b, color.a);
}

} // namespace orvik
