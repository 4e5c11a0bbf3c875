/*
 * Turns the dock settings into a JSON object and back, works out each widget kind's tile size from
 * the per-kind tables with built-in fallbacks, and hashes every field. toJson writes one key per
 * field. fromJson reads the same keys through an ObjectReader, assigning each field in turn and
 * checking reader.ok() once after the last. fromJsonMergedOverDefaults builds the defaults' JSON,
 * lays the stored keys over it and hands the merged object to fromJson, so stored settings that
 * lack newer keys still read. The helpers in the anonymous namespace convert the two number tables
 * and the zone list, which the reader takes only through a decoder function.
 */
#include "model/DockSettings.h"

#include "model/JsonReader.h"

#include <QJsonArray>

#include <algorithm>

namespace orvik {

namespace {

// Writes each table entry as a JSON number under its own key. QMap iterates in key order, so equal
// tables always give equal objects.
QJsonObject mapToJson(const QMap<QString, double>& map) {
    QJsonObject json;
    for (auto it = map.begin(); it != map.end(); ++it)
        json.insert(it.key(), it.value());
    return json;
}

// Reads an object whose values must all be numbers. The first value that is not a number stops the
// read, and its error is nested under that key, so no partial table is returned. An empty object
// gives an empty table. A value that is not an object fails with a message naming what was found.
Decoded<QMap<QString, double>> mapFromJson(const QJsonValue& json) {
    if (!json.isObject())
        return Decoded<QMap<QString, double>>::failure(
            QStringLiteral("Expected to decode Dictionary but found %1 instead.").arg(json::describe(json)));
    const QJsonObject object = json.toObject();
    QMap<QString, double> map;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto number = json::readNumber(it.value());
        if (!number.ok())
            return Decoded<QMap<QString, double>>(json::nestedError(number.decodeError(), it.key()));
        map.insert(it.key(), *number);
    }
    return map;
}

// The lambda rejects any element that is not a string, with a message naming what was found. A
// failed list is passed on through failureAs, which carries the same error over to the QStringList
// result type.
Decoded<QStringList> stringListFromJson(const QJsonValue& json) {
    auto list = json::readList<QString>(json, [](const QJsonValue& element) -> Decoded<QString> {
        if (!element.isString())
            return Decoded<QString>::failure(QStringLiteral("Expected to decode String but found %1 instead.")
                                                 .arg(json::describe(element)));
        return element.toString();
    });
    if (!list.ok())
        return list.failureAs<QStringList>();
    return QStringList(std::move(list).value());
}

// Folds the size first and then each key and value pair, in key order, into the seed. Two tables
// that compare equal therefore always hash alike.
size_t hashMap(const QMap<QString, double>& map, size_t seed) {
    // The size keeps an entry from hashing alike in either of two neighbouring tables.
    seed = qHashMulti(seed, map.size());
    for (auto it = map.begin(); it != map.end(); ++it)
        seed = qHashMulti(seed, it.key(), it.value());
    return seed;
}

} // namespace

// The lookup runs in a fixed order. Kinds that are not resizable are fixed at 1. An entry stored
// under the kind's raw value wins next. Otherwise the per-kind default below applies. Only
// nowPlaying's default comes from a field, so nowPlayingWidth matters only while widgetWidths
// holds no entry for that kind.
double DockSettings::widgetWidth(WidgetKind kind) const {
    if (!isResizable(kind))
        return 1.0;
    const auto stored = widgetWidths.constFind(rawValue(kind));
    if (stored != widgetWidths.constEnd())
        return stored.value();
    switch (kind) {
    case WidgetKind::nowPlaying:
        return nowPlayingWidth;
    case WidgetKind::nextEvent:
        return 3.4;
    case WidgetKind::bluetooth:
        return 2.2;
    case WidgetKind::network:
        return 1.6;
    case WidgetKind::worldClock: {
        // The world clock grows with its zones, capped at six. With 4 zones it is 0.95 × 4 = 3.8.
        // With 8 zones it is 0.95 × 6 = 5.7. With 0 or 1 zone the result is lifted to the 1.0
        // floor.
        const auto zones = std::min<qsizetype>(worldClockZones.size(), 6);
        return std::max(1.0, 0.95 * static_cast<double>(zones));
    }
    case WidgetKind::quickToggles:
        return 1.8;
    // A resizable kind with no listed default is one icon wide.
    default:
        return 1.0;
    }
}

// Follows the same order as widgetWidth. Only nowPlaying has a fallback height other than 1, and
// it is taken from nowPlayingHeight.
double DockSettings::widgetHeight(WidgetKind kind) const {
    if (!isResizable(kind))
        return 1.0;
    const auto stored = widgetHeights.constFind(rawValue(kind));
    if (stored != widgetHeights.constEnd())
        return stored.value();
    return kind == WidgetKind::nowPlaying ? nowPlayingHeight : 1.0;
}

// Writes all 42 fields under their own names, with enums as their raw strings and colours as their
// own JSON. fromJsonMergedOverDefaults uses this output as the base it overlays, so a field added
// to the struct needs a key here, in fromJson and in qHash.
QJsonObject DockSettings::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("iconSize"), iconSize);
    json.insert(QStringLiteral("spacing"), spacing);
    json.insert(QStringLiteral("padding"), padding);
    json.insert(QStringLiteral("cornerRadius"), cornerRadius);
    json.insert(QStringLiteral("bottomOffset"), bottomOffset);
    json.insert(QStringLiteral("customIconShape"), customIconShape);
    json.insert(QStringLiteral("iconCornerFraction"), iconCornerFraction);
    json.insert(QStringLiteral("nowPlayingWidth"), nowPlayingWidth);
    json.insert(QStringLiteral("nowPlayingHeight"), nowPlayingHeight);
    json.insert(QStringLiteral("widgetWidths"), mapToJson(widgetWidths));
    json.insert(QStringLiteral("widgetHeights"), mapToJson(widgetHeights));
    json.insert(QStringLiteral("magnification"), magnification);
    json.insert(QStringLiteral("magnificationScale"), magnificationScale);
    json.insert(QStringLiteral("backgroundStyle"), rawValue(backgroundStyle));
    json.insert(QStringLiteral("tint"), tint.toJson());
    json.insert(QStringLiteral("gradientEnd"), gradientEnd.toJson());
    json.insert(QStringLiteral("borderColor"), borderColor.toJson());
    json.insert(QStringLiteral("borderWidth"), borderWidth);
    json.insert(QStringLiteral("shadow"), shadow);
    json.insert(QStringLiteral("showRunningIndicator"), showRunningIndicator);
    json.insert(QStringLiteral("indicatorColor"), indicatorColor.toJson());
    json.insert(QStringLiteral("widgetTileColor"), widgetTileColor.toJson());
    json.insert(QStringLiteral("indicatorStyle"), rawValue(indicatorStyle));
    json.insert(QStringLiteral("folderStackPreview"), folderStackPreview);
    json.insert(QStringLiteral("showBadges"), showBadges);
    json.insert(QStringLiteral("bounceOnLaunch"), bounceOnLaunch);
    json.insert(QStringLiteral("showRunningApps"), showRunningApps);
    json.insert(QStringLiteral("hideSystemDock"), hideSystemDock);
    json.insert(QStringLiteral("position"), rawValue(position));
    json.insert(QStringLiteral("autoHide"), autoHide);
    json.insert(QStringLiteral("autoHideDelay"), autoHideDelay);
    json.insert(QStringLiteral("screenMode"), rawValue(screenMode));
    json.insert(QStringLiteral("screenSwitchDelay"), screenSwitchDelay);
    json.insert(QStringLiteral("screenName"), screenName);
    json.insert(QStringLiteral("windowPreviews"), windowPreviews);
    json.insert(QStringLiteral("openFilesOnDrop"), openFilesOnDrop);
    json.insert(QStringLiteral("worldClockZones"), QJsonArray::fromStringList(worldClockZones));
    json.insert(QStringLiteral("pomodoroMinutes"), pomodoroMinutes);
    json.insert(QStringLiteral("breakMinutes"), breakMinutes);
    json.insert(QStringLiteral("weatherCity"), weatherCity);
    json.insert(QStringLiteral("useFahrenheit"), useFahrenheit);
    json.insert(QStringLiteral("shelfRemoveAfterDrag"), shelfRemoveAfterDrag);
    return json;
}

// Each field is assigned whatever the reader returns, even after an earlier key has failed. Only
// reader.ok() at the end decides the result, and on failure the reader's error is returned instead
// of the partly filled value.
Decoded<DockSettings> DockSettings::fromJson(const QJsonValue& value) {
    json::ObjectReader reader(value);
    DockSettings s;
    s.iconSize = reader.number(QStringLiteral("iconSize"));
    s.spacing = reader.number(QStringLiteral("spacing"));
    s.padding = reader.number(QStringLiteral("padding"));
    s.cornerRadius = reader.number(QStringLiteral("cornerRadius"));
    s.bottomOffset = reader.number(QStringLiteral("bottomOffset"));
    s.customIconShape = reader.boolean(QStringLiteral("customIconShape"));
    s.iconCornerFraction = reader.number(QStringLiteral("iconCornerFraction"));
    s.nowPlayingWidth = reader.number(QStringLiteral("nowPlayingWidth"));
    s.nowPlayingHeight = reader.number(QStringLiteral("nowPlayingHeight"));
    // A nested read hands the key's value to a decoder function. The two tables use mapFromJson,
    // the colours CodableColor::fromJson and the zones stringListFromJson.
    s.widgetWidths = reader.nested<QMap<QString, double>>(QStringLiteral("widgetWidths"), mapFromJson);
    s.widgetHeights = reader.nested<QMap<QString, double>>(QStringLiteral("widgetHeights"), mapFromJson);
    s.magnification = reader.boolean(QStringLiteral("magnification"));
    s.magnificationScale = reader.number(QStringLiteral("magnificationScale"));
    s.backgroundStyle = reader.enumeration<BackgroundStyle>(QStringLiteral("backgroundStyle"));
    s.tint = reader.nested<CodableColor>(QStringLiteral("tint"), CodableColor::fromJson);
    s.gradientEnd = reader.nested<CodableColor>(QStringLiteral("gradientEnd"), CodableColor::fromJson);
    s.borderColor = reader.nested<CodableColor>(QStringLiteral("borderColor"), CodableColor::fromJson);
    s.borderWidth = reader.number(QStringLiteral("borderWidth"));
    s.shadow = reader.boolean(QStringLiteral("shadow"));
    s.showRunningIndicator = reader.boolean(QStringLiteral("showRunningIndicator"));
    s.indicatorColor = reader.nested<CodableColor>(QStringLiteral("indicatorColor"), CodableColor::fromJson);
    s.widgetTileColor =
        reader.nested<CodableColor>(QStringLiteral("widgetTileColor"), CodableColor::fromJson);
    s.indicatorStyle = reader.enumeration<IndicatorStyle>(QStringLiteral("indicatorStyle"));
    s.folderStackPreview = reader.boolean(QStringLiteral("folderStackPreview"));
    s.showBadges = reader.boolean(QStringLiteral("showBadges"));
    s.bounceOnLaunch = reader.boolean(QStringLiteral("bounceOnLaunch"));
    s.showRunningApps = reader.boolean(QStringLiteral("showRunningApps"));
    s.hideSystemDock = reader.boolean(QStringLiteral("hideSystemDock"));
    s.position = reader.enumeration<DockPosition>(QStringLiteral("position"));
    s.autoHide = reader.boolean(QStringLiteral("autoHide"));
    s.autoHideDelay = reader.number(QStringLiteral("autoHideDelay"));
    s.screenMode = reader.enumeration<DockScreenMode>(QStringLiteral("screenMode"));
    s.screenSwitchDelay = reader.number(QStringLiteral("screenSwitchDelay"));
    s.screenName = reader.string(QStringLiteral("screenName"));
    s.windowPreviews = reader.boolean(QStringLiteral("windowPreviews"));
    s.openFilesOnDrop = reader.boolean(QStringLiteral("openFilesOnDrop"));
    s.worldClockZones = reader.nested<QStringList>(QStringLiteral("worldClockZones"), stringListFromJson);
    s.pomodoroMinutes = reader.number(QStringLiteral("pomodoroMinutes"));
    s.breakMinutes = reader.number(QStringLiteral("breakMinutes"));
    s.weatherCity = reader.string(QStringLiteral("weatherCity"));
    s.useFahrenheit = reader.boolean(QStringLiteral("useFahrenheit"));
    s.shelfRemoveAfterDrag = reader.boolean(QStringLiteral("shelfRemoveAfterDrag"));
    if (!reader.ok())
        return reader.error();
    return s;
}

// Worked example: a stored object {"iconSize": 64} becomes the full defaults' object with iconSize
// replaced by 64, so every other field keeps its default. fromJson then sees all 42 keys, and its
// strict check passes as long as each stored value has the right type.
Decoded<DockSettings> DockSettings::fromJsonMergedOverDefaults(const QJsonValue& value) {
    // A value that is not an object is rejected here, because there would be no keys to lay over
    // the defaults.
    if (!value.isObject())
        return Decoded<DockSettings>::failure(
            QStringLiteral("Expected to decode Dictionary but found %1 instead.").arg(json::describe(value)));
    QJsonObject merged = DockSettings().toJson();
    const QJsonObject stored = value.toObject();
    for (auto it = stored.begin(); it != stored.end(); ++it)
        merged.insert(it.key(), it.value());
    return fromJson(merged);
}

// Hashes the fields in declaration order, the same fields that the defaulted operator== compares,
// so settings that compare equal hash alike. The two tables go through hashMap. For the zone list,
// the size is folded into the seed first, and then qHashRange folds in each zone.
size_t qHash(const DockSettings& s, size_t seed) noexcept {
    seed = qHashMulti(seed, s.iconSize);
    seed = qHashMulti(seed, s.spacing);
    seed = qHashMulti(seed, s.padding);
    seed = qHashMulti(seed, s.cornerRadius);
    seed = qHashMulti(seed, s.bottomOffset);
    seed = qHashMulti(seed, s.customIconShape);
    seed = qHashMulti(seed, s.iconCornerFraction);
    seed = qHashMulti(seed, s.nowPlayingWidth);
    seed = qHashMulti(seed, s.nowPlayingHeight);
    seed = hashMap(s.widgetWidths, seed);
    seed = hashMap(s.widgetHeights, seed);
    seed = qHashMulti(seed, s.magnification);
    seed = qHashMulti(seed, s.magnificationScale);
    seed = qHashMulti(seed, s.backgroundStyle);
    seed = qHashMulti(seed, s.tint);
    seed = qHashMulti(seed, s.gradientEnd);
    seed = qHashMulti(seed, s.borderColor);
    seed = qHashMulti(seed, s.borderWidth);
    seed = qHashMulti(seed, s.shadow);
    seed = qHashMulti(seed, s.showRunningIndicator);
    seed = qHashMulti(seed, s.indicatorColor);
    seed = qHashMulti(seed, s.widgetTileColor);
    seed = qHashMulti(seed, s.indicatorStyle);
    seed = qHashMulti(seed, s.folderStackPreview);
    seed = qHashMulti(seed, s.showBadges);
    seed = qHashMulti(seed, s.bounceOnLaunch);
    seed = qHashMulti(seed, s.showRunningApps);
    seed = qHashMulti(seed, s.hideSystemDock);
    seed = qHashMulti(seed, s.position);
    seed = qHashMulti(seed, s.autoHide);
    seed = qHashMulti(seed, s.autoHideDelay);
    seed = qHashMulti(seed, s.screenMode);
    seed = qHashMulti(seed, s.screenSwitchDelay);
    seed = qHashMulti(seed, s.screenName);
    seed = qHashMulti(seed, s.windowPreviews);
    seed = qHashMulti(seed, s.openFilesOnDrop);
    seed = qHashRange(s.worldClockZones.begin(), s.worldClockZones.end(),
                      qHashMulti(seed, s.worldClockZones.size()));
    seed = qHashMulti(seed, s.pomodoroMinutes);
    seed = qHashMulti(seed, s.breakMinutes);
    seed = qHashMulti(seed, s.weatherCity);
    seed = qHashMulti(seed, s.useFahrenheit);
    seed = qHashMulti(seed, s.shelfRemoveAfterDrag);
    return seed;
}

} // namespace orvik
