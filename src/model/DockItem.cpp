#include "model/DockItem.h"

#include "model/JsonReader.h"
#include "model/UuidText.h"

#include <array>

namespace orvik {

namespace {

constexpr std::array<const char*, 6> caseNames{"app", "spacer", "separator", "widget", "folder", "trash"};

const QString invalidKeyCount = QStringLiteral("Invalid number of keys found, expected one.");

Decoded<DockItem::Kind> decodePayload(DockItem::Kind::Case which, const QJsonValue& payload) {
    using Kind = DockItem::Kind;
    json::ObjectReader reader(payload);
    Kind kind;
    switch (which) {
    case Kind::Case::app:
        kind = Kind::app(reader.string(QStringLiteral("path")));
        break;
    case Kind::Case::spacer:
        kind = Kind::spacer(reader.number(QStringLiteral("width")));
        break;
    case Kind::Case::separator:
        kind = Kind::separator();
        break;
    case Kind::Case::widget:
        kind = Kind::widget(reader.enumeration<WidgetKind>(QStringLiteral("_0")));
        break;
    case Kind::Case::folder: {
        QString path = reader.string(QStringLiteral("path"));
        const StackSort sort = reader.enumeration<StackSort>(QStringLiteral("sort"));
        kind = Kind::folder(std::move(path), sort);
        break;
    }
    case Kind::Case::trash:
        kind = Kind::trash();
        break;
    }
    if (!reader.ok())
        return reader.error();
    return kind;
}

size_t hashScale(const std::optional<double>& scale, size_t seed) {
    return scale ? qHashMulti(seed, true, *scale) : qHashMulti(seed, false);
}

} // namespace

QString caseName(DockItem::Kind::Case c) {
    return QString::fromLatin1(caseNames.at(static_cast<std::size_t>(c)));
}

QJsonObject DockItem::Kind::toJson() const {
    QJsonObject payload;
    switch (which()) {
    case Case::app:
        payload.insert(QStringLiteral("path"), asApp()->path);
        break;
    case Case::spacer:
        payload.insert(QStringLiteral("width"), asSpacer()->width);
        break;
    case Case::widget:
        payload.insert(QStringLiteral("_0"), rawValue(asWidget()->kind));
        break;
    case Case::folder:
        payload.insert(QStringLiteral("path"), asFolder()->path);
        payload.insert(QStringLiteral("sort"), rawValue(asFolder()->sort));
        break;
    case Case::separator:
    case Case::trash:
        break;
    }
    return QJsonObject{{caseName(which()), payload}};
}

Decoded<DockItem::Kind> DockItem::Kind::fromJson(const QJsonValue& json) {
    if (!json.isObject())
        return Decoded<Kind>::failure(
            QStringLiteral("Expected to decode Dictionary but found %1 instead.").arg(json::describe(json)));
    const QJsonObject object = json.toObject();
    std::optional<Case> found;
    int count = 0;
    for (std::size_t i = 0; i < caseNames.size(); ++i) {
        if (object.contains(QLatin1String(caseNames[i]))) {
            found = static_cast<Case>(i);
            ++count;
        }
    }
    if (count != 1)
        return Decoded<Kind>::failure(invalidKeyCount);
    const QString key = caseName(*found);
    auto kind = decodePayload(*found, object.value(key));
    if (!kind.ok())
        return Decoded<Kind>(json::nestedError(kind.decodeError(), key));
    return kind;
}

DockItem DockItem::make(Kind kind) {
    return DockItem{QUuid::createUuid(), std::move(kind), std::nullopt, std::nullopt};
}

QJsonObject DockItem::toJson() const {
    QJsonObject json{{QStringLiteral("id"), uuidText(id)}, {QStringLiteral("kind"), kind.toJson()}};
    if (widthScale)
        json.insert(QStringLiteral("widthScale"), *widthScale);
    if (heightScale)
        json.insert(QStringLiteral("heightScale"), *heightScale);
    return json;
}

Decoded<DockItem> DockItem::fromJson(const QJsonValue& json) {
    json::ObjectReader reader(json);
    // Read into the result in place: moving a finished item into it leads GCC 12 to think the
    // kind's path may be uninitialized.
    Decoded<DockItem> item(DockItem{});
    DockItem& read = item.value();
    read.id = reader.uuid(QStringLiteral("id"));
    read.kind = reader.nested<Kind>(QStringLiteral("kind"), Kind::fromJson);
    read.widthScale = reader.optionalNumber(QStringLiteral("widthScale"));
    read.heightScale = reader.optionalNumber(QStringLiteral("heightScale"));
    if (!reader.ok())
        return reader.error();
    return item;
}

QJsonArray DockItem::listToJson(const QList<DockItem>& items) {
    QJsonArray array;
    for (const DockItem& item : items)
        array.append(item.toJson());
    return array;
}

Decoded<QList<DockItem>> DockItem::listFromJson(const QJsonValue& json) {
    return json::readList<DockItem>(json, DockItem::fromJson);
}

Decoded<QList<DockItem>> DockItem::readableListFromJson(const QJsonValue& json, json::LeftOut& leftOut)
{
    return json::readReadableElements<DockItem>(json, DockItem::fromJson, leftOut, mostInADock);
}

size_t qHash(const DockItem::Kind& kind, size_t seed) noexcept {
    seed = qHashMulti(seed, static_cast<int>(kind.which()));
    switch (kind.which()) {
    case DockItem::Kind::Case::app:
        return qHashMulti(seed, kind.asApp()->path);
    case DockItem::Kind::Case::spacer:
        return qHashMulti(seed, kind.asSpacer()->width);
    case DockItem::Kind::Case::widget:
        return qHashMulti(seed, kind.asWidget()->kind);
    case DockItem::Kind::Case::folder:
        return qHashMulti(seed, kind.asFolder()->path, kind.asFolder()->sort);
    case DockItem::Kind::Case::separator:
    case DockItem::Kind::Case::trash:
        break;
    }
    return seed;
}

size_t qHash(const DockItem& item, size_t seed) noexcept {
    seed = qHashMulti(seed, item.id, item.kind);
    seed = hashScale(item.widthScale, seed);
    return hashScale(item.heightScale, seed);
}

} // namespace orvik
