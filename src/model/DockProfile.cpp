#include "model/DockProfile.h"

#include "model/JsonReader.h"
#include "model/UuidText.h"

namespace orvik {

QJsonObject DockProfile::toJson() const {
    QJsonArray spaces;
    for (const qint64 space : spaceIDs)
        spaces.append(space);
    return QJsonObject{
        {QStringLiteral("id"), uuidText(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("symbol"), symbol},
        {QStringLiteral("items"), DockItem::listToJson(items)},
        {QStringLiteral("settings"), settings.toJson()},
        {QStringLiteral("spaceIDs"), spaces},
    };
}

Decoded<DockProfile> DockProfile::fromJson(const QJsonValue& json) {
    json::ObjectReader reader(json);
    DockProfile p;
    p.id = reader.uuid(QStringLiteral("id"));
    p.name = reader.string(QStringLiteral("name"));
    p.symbol = reader.string(QStringLiteral("symbol"));
    p.items = reader.nested<QList<DockItem>>(QStringLiteral("items"), DockItem::listFromJson);
    // Read like the current settings, so that a setting added after the profile was saved
    // does not make every profile unreadable.
    p.settings =
        reader.nested<DockSettings>(QStringLiteral("settings"), DockSettings::fromJsonMergedOverDefaults);
    p.spaceIDs = reader.nested<QList<qint64>>(QStringLiteral("spaceIDs"), [](const QJsonValue& value) {
        return json::readList<qint64>(value, json::readInt64);
    });
    if (!reader.ok())
        return reader.error();
    return p;
}

QJsonArray DockProfile::listToJson(const QList<DockProfile>& profiles) {
    QJsonArray array;
    for (const DockProfile& profile : profiles)
        array.append(profile.toJson());
    return array;
}

Decoded<QList<DockProfile>> DockProfile::listFromJson(const QJsonValue& json) {
    return json::readList<DockProfile>(json, DockProfile::fromJson);
}

size_t qHash(const DockProfile& p, size_t seed) noexcept {
    seed = qHashMulti(seed, p.id, p.name, p.symbol);
    seed = qHashRange(p.items.begin(), p.items.end(), qHashMulti(seed, p.items.size()));
    seed = qHashMulti(seed, p.settings);
    return qHashRange(p.spaceIDs.begin(), p.spaceIDs.end(), qHashMulti(seed, p.spaceIDs.size()));
}

} // namespace orvik
