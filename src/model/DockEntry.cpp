#include "model/DockEntry.h"

#include "model/UuidText.h"
#include "platform/AppBundle.h"
#include "platform/files/FileName.h"

namespace orvik {

namespace {

QString withoutSuffix(QString name, QLatin1StringView suffix) {
    if (name.endsWith(suffix, Qt::CaseSensitive))
        name.chop(suffix.size());
    return name;
}

size_t hashPayload(const DockEntry::Content& content, size_t seed) {
    using Case = DockEntry::Content::Case;
    switch (content.which()) {
    case Case::app:
        return qHashMulti(seed, content.asApp()->path, content.asApp()->pinned);
    case Case::spacer:
        return qHashMulti(seed, content.asSpacer()->width);
    case Case::widget:
        return qHashMulti(seed, content.asWidget()->kind);
    case Case::folder:
        return qHashMulti(seed, content.asFolder()->path, content.asFolder()->sort);
    case Case::separator:
    case Case::trash:
        break;
    }
    return seed;
}

} // namespace

DockEntry::Content DockEntry::Content::fromKind(const DockItem::Kind& kind) {
    return std::visit(
        [](const auto& payload) -> Content {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, DockItem::Kind::App>)
                return Content::app(payload.path, true);
            else
                return Content(payload);
        },
        kind.payload());
}

DockEntry DockEntry::fromItem(const DockItem& item) {
    return DockEntry{uuidText(item.id), item.id, Content::fromKind(item.kind), item.widthScale.value_or(1.0),
                     item.heightScale.value_or(1.0)};
}

std::optional<QString> DockEntry::label() const {
    switch (content.which()) {
    case Content::Case::app: {
        // The display name of an app may still carry the app's file ending when it has no
        // name of its own.
        const QString name = platform::appDisplayName(content.asApp()->path);
        return withoutSuffix(withoutSuffix(name, QLatin1StringView(".desktop")), QLatin1StringView(".app"));
    }
    case Content::Case::folder:
        return platform::fileDisplayName(content.asFolder()->path);
    case Content::Case::widget:
        return title(content.asWidget()->kind);
    case Content::Case::trash:
        return QStringLiteral("Trash");
    case Content::Case::spacer:
    case Content::Case::separator:
        break;
    }
    return std::nullopt;
}

size_t qHash(const DockEntry::Content& content, size_t seed) noexcept {
    return hashPayload(content, qHashMulti(seed, static_cast<int>(content.which())));
}

size_t qHash(const DockEntry& entry, size_t seed) noexcept {
    seed = qHashMulti(seed, entry.id, entry.itemID.has_value());
    if (entry.itemID)
        seed = qHashMulti(seed, *entry.itemID);
    return qHashMulti(seed, entry.content, entry.widthScale, entry.heightScale);
}

} // namespace orvik
