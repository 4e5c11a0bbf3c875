/*
 * Turns a DockTheme into a JSON object with one key per field and reads it back strictly, either
 * alone or in lists. An ObjectReader collects the outcome of every key read, and the result is
 * accepted only if all of them succeeded. The hash covers the same fields that the defaulted
 * equality compares, so equal themes always hash equal.
 */
#include "model/DockTheme.h"

#include "model/JsonReader.h"
#include "model/UuidText.h"
#include "platform/OutsideText.h"

namespace orvik {

// Enumerations go out as their raw strings and colours as nested objects from
// CodableColor::toJson, so fromJson below can read each key back with the matching reader call.
QJsonObject DockTheme::toJson() const {
    return QJsonObject{
        {QStringLiteral("id"), uuidText(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("iconSize"), iconSize},
        {QStringLiteral("spacing"), spacing},
        {QStringLiteral("padding"), padding},
        {QStringLiteral("cornerRadius"), cornerRadius},
        {QStringLiteral("customIconShape"), customIconShape},
        {QStringLiteral("iconCornerFraction"), iconCornerFraction},
        {QStringLiteral("magnification"), magnification},
        {QStringLiteral("magnificationScale"), magnificationScale},
        {QStringLiteral("backgroundStyle"), rawValue(backgroundStyle)},
        {QStringLiteral("tint"), tint.toJson()},
        {QStringLiteral("gradientEnd"), gradientEnd.toJson()},
        {QStringLiteral("borderColor"), borderColor.toJson()},
        {QStringLiteral("borderWidth"), borderWidth},
        {QStringLiteral("shadow"), shadow},
        {QStringLiteral("indicatorColor"), indicatorColor.toJson()},
        {QStringLiteral("widgetTileColor"), widgetTileColor.toJson()},
        {QStringLiteral("indicatorStyle"), rawValue(indicatorStyle)},
    };
}

// Every key is read in turn, even after one has failed, and ok() is checked only once at the end.
// A single missing or mistyped key therefore returns the reader's error and never a half-filled
// theme.
Decoded<DockTheme> DockTheme::fromJson(const QJsonValue& json) {
    json::ObjectReader reader(json);
    DockTheme t;
    t.id = reader.uuid(QStringLiteral("id"));
    // The name comes from outside text, such as an imported file, so it goes through
    // platform::boundedText before it is kept.
    t.name = platform::boundedText(reader.string(QStringLiteral("name")));
    t.iconSize = reader.number(QStringLiteral("iconSize"));
    t.spacing = reader.number(QStringLiteral("spacing"));
    t.padding = reader.number(QStringLiteral("padding"));
    t.cornerRadius = reader.number(QStringLiteral("cornerRadius"));
    t.customIconShape = reader.boolean(QStringLiteral("customIconShape"));
    t.iconCornerFraction = reader.number(QStringLiteral("iconCornerFraction"));
    t.magnification = reader.boolean(QStringLiteral("magnification"));
    t.magnificationScale = reader.number(QStringLiteral("magnificationScale"));
    // Enumerations are matched against their raw strings; for example "indicatorStyle": "line"
    // gives IndicatorStyle::line.
    t.backgroundStyle = reader.enumeration<BackgroundStyle>(QStringLiteral("backgroundStyle"));
    t.tint = reader.nested<CodableColor>(QStringLiteral("tint"), CodableColor::fromJson);
    t.gradientEnd = reader.nested<CodableColor>(QStringLiteral("gradientEnd"), CodableColor::fromJson);
    t.borderColor = reader.nested<CodableColor>(QStringLiteral("borderColor"), CodableColor::fromJson);
    t.borderWidth = reader.number(QStringLiteral("borderWidth"));
    t.shadow = reader.boolean(QStringLiteral("shadow"));
    t.indicatorColor = reader.nested<CodableColor>(QStringLiteral("indicatorColor"), CodableColor::fromJson);
    t.widgetTileColor =
        reader.nested<CodableColor>(QStringLiteral("widgetTileColor"), CodableColor::fromJson);
    t.indicatorStyle = reader.enumeration<IndicatorStyle>(QStringLiteral("indicatorStyle"));
    if (!reader.ok())
        return reader.error();
    return t;
}

// Themes keep their order; an empty list gives an empty array.
QJsonArray DockTheme::listToJson(const QList<DockTheme>& themes) {
    QJsonArray array;
    for (const DockTheme& theme : themes)
        array.append(theme.toJson());
    return array;
}

// Strict for the whole list: whether one bad element fails everything is decided by
// json::readList.
Decoded<QList<DockTheme>> DockTheme::listFromJson(const QJsonValue& json) {
    return json::readList<DockTheme>(json, DockTheme::fromJson);
}

// Here a bad element is skipped and noted in leftOut, so one damaged theme does not lose the
// readable ones around it.
Decoded<QList<DockTheme>> DockTheme::readableListFromJson(const QJsonValue& json, json::LeftOut& leftOut)
{
    return json::readReadableElements<DockTheme>(json, DockTheme::fromJson, leftOut);
}

// Split into two qHashMulti calls, 11 fields and then 8, with the first result as the second
// call's seed; together they cover all 19 fields. A field added to the struct must be added here
// too, or equal hashes would no longer follow equality.
size_t qHash(const DockTheme& t, size_t seed) noexcept {
    seed = qHashMulti(seed, t.id, t.name, t.iconSize, t.spacing, t.padding, t.cornerRadius, t.customIconShape,
                      t.iconCornerFraction, t.magnification, t.magnificationScale, t.backgroundStyle);
    return qHashMulti(seed, t.tint, t.gradientEnd, t.borderColor, t.borderWidth, t.shadow, t.indicatorColor,
                      t.widgetTileColor, t.indicatorStyle);
}

} // namespace orvik
