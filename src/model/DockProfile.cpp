#include "model/DockProfile.h"

#include "model/JsonReader.h"
#include "model/UuidText.h"
#include "platform/OutsideText.h"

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

namespace {

Decoded<DockProfile> readProfile(const QJsonValue& json, json::LeftOut* itemsLeftOut)
{
    json::ObjectReader reader(json);
    DockProfile p;
    p.id = reader.uuid(QStringLiteral("id"));
    p.name = platform::boundedText(reader.string(QStringLiteral("name")));
    p.symbol = reader.string(QStringLiteral("symbol"));
    // The items' own omissions count only for a profile that is read.
    json::LeftOut leftOut;
    p.items = reader.nested<QList<DockItem>>(QStringLiteral("items"), [&](const QJsonValue& items) {
        return itemsLeftOut ? DockItem::readableListFromJson(items, leftOut) : DockItem::listFromJson(items);
    });
    // Read like the current settings, so that a setting added after the profile was saved
    // does not make every profile unreadable.
    p.settings =
        reader.nested<DockSettings>(QStringLiteral("settings"), DockSettings::fromJsonMergedOverDefaults);
    p.spaceIDs = reader.nested<QList<qint64>>(QStringLiteral("spaceIDs"), [](const QJsonValue& value) {
        return json::readList<qint64>(value, json::readInt64);
    });
    if (!reader.ok())
        return reader.error();
    if (itemsLeftOut)
        itemsLeftOut->add(leftOut, QStringLiteral("items"));
    return p;
}

} // namespace

Decoded<DockProfile> DockProfile::fromJson(const QJsonValue& json)
{
    return readProfile(json, nullptr);
}

Decoded<DockProfile> DockProfile::fromJsonWithReadableItems(const QJsonValue& json,
                                                            json::LeftOut& itemsLeftOut)
{
    return readProfile(json, &itemsLeftOut);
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

Decoded<QList<DockProfile>> DockProfile::readableListFromJson(const QJsonValue& json,
                                                              json::LeftOut& profilesLeftOut,
                                                              json::LeftOut& itemsLeftOut)
{
    qsizetype index = 0;
    return json::readReadableElements<DockProfile>(
        json,
        [&](const QJsonValue& element) {
            json::LeftOut items;
            auto profile = fromJsonWithReadableItems(element, items);
            itemsLeftOut.add(items, json::indexSegment(index++));
            return profile;
        },
        profilesLeftOut);
}

size_t qHash(const DockProfile& p, size_t seed) noexcept {
    seed = qHashMulti(seed, p.id, p.name, p.symbol);
    seed = qHashRange(p.items.begin(), p.items.end(), qHashMulti(seed, p.items.size()));
    seed = qHashMulti(seed, p.settings);
    return qHashRange(p.spaceIDs.begin(), p.spaceIDs.end(), qHashMulti(seed, p.spaceIDs.size()));
}

} // namespace orvik
