#pragma once

#include "model/Decoded.h"
#include "model/DockItem.h"
#include "model/DockSettings.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <algorithm>

namespace orvik {

// A named set of items and settings, optionally linked to desktops.
struct DockProfile {
    QUuid id;
    QString name;
    QString symbol; // symbol image name; the first profile uses "dock.rectangle"
    QList<DockItem> items;
    DockSettings settings;
    QList<qint64> spaceIDs; // linked desktops, in the order they were linked

    // {"id", "name", "symbol", "items", "settings", "spaceIDs"}.
    QJsonObject toJson() const;
    // All six keys required, other keys ignored. The settings are merged over the defaults
    // like the current settings, so a profile saved before a setting existed still loads.
    static Decoded<DockProfile> fromJson(const QJsonValue& json);
    // The same, leaving out the items that cannot be read (noted in `itemsLeftOut`).
    static Decoded<DockProfile> fromJsonWithReadableItems(const QJsonValue& json,
                                                          json::LeftOut& itemsLeftOut);

    static QJsonArray listToJson(const QList<DockProfile>& profiles);
    static Decoded<QList<DockProfile>> listFromJson(const QJsonValue& json);
    // The profiles that can be read, each with the items of it that can be read; what was left
    // out is noted in `profilesLeftOut` and `itemsLeftOut`.
    static Decoded<QList<DockProfile>>
    readableListFromJson(const QJsonValue& json, json::LeftOut& profilesLeftOut, json::LeftOut& itemsLeftOut);

    // Field by field; the desktop ids are compared element-wise because Qt's comparison of
    // lists of plain numbers passes a null pointer to memcmp for an empty list.
    friend bool operator==(const DockProfile& a, const DockProfile& b)
    {
        return a.id == b.id && a.name == b.name && a.symbol == b.symbol && a.items == b.items &&
               a.settings == b.settings &&
               std::equal(a.spaceIDs.begin(), a.spaceIDs.end(), b.spaceIDs.begin(), b.spaceIDs.end());
    }
};

size_t qHash(const DockProfile& profile, size_t seed = 0) noexcept;

} // namespace orvik
