#include "platform/Sounds.h"

#include <array>

namespace orvik::platform {
namespace {

struct SoundEvent {
    const char* name;
    // Ids from the sound naming specification; the later ones exist in the freedesktop
    // theme that every desktop ships, so something fitting plays even without a richer theme.
    std::array<const char*, 3> eventIds;
};

constexpr std::array<SoundEvent, 5> soundEvents{{
    {"Pop", {"message-new-instant", "message", nullptr}},
    {"Glass", {"complete", "alarm-clock-elapsed", nullptr}},
    {"drag to trash", {"file-trash", "trash-empty", nullptr}},
    {"empty trash", {"trash-empty", nullptr, nullptr}},
    {"poof item off dock", {"item-deleted", "device-removed", nullptr}},
}};

} // namespace

QStringList Sounds::themeEventIds(const QString& name) {
    QStringList ids;
    for (const SoundEvent& event : soundEvents) {
        if (name != QLatin1String(event.name))
            continue;
        for (const char* id : event.eventIds) {
            if (id)
                ids.append(QString::fromLatin1(id));
        }
    }
    return ids;
}

} // namespace orvik::platform
