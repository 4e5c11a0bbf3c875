// The whole store over a fuzzed defaults file: every key read with its fallbacks, migrations and
// the first-run items. Whatever the file held, the state loaded must survive a save and a second
// start unchanged: a start never loses or alters what the previous one settled on.
#include "model/DockStore.h"
#include "platform/files/Defaults.h"

#include "StoreServices.h"
#include "support/FuzzEnvironment.h"

#include <QDir>

#include <cstdint>
#include <cstdlib>

using namespace orvik;

namespace {

struct Snapshot {
    QList<DockItem> items;
    DockSettings settings;
    QMap<QString, QString> customIcons;
    std::optional<QString> iconPackPath;
    QList<DockTheme> savedThemes;
    QList<DockProfile> profiles;
    std::optional<QUuid> activeProfileID;
    bool autoSwitch = false;

    explicit Snapshot(const DockStore& store)
        : items(store.items())
        , settings(store.settings())
        , customIcons(store.customIcons())
        , iconPackPath(store.iconPackPath())
        , savedThemes(store.savedThemes())
        , profiles(store.profiles())
        , activeProfileID(store.activeProfileID())
        , autoSwitch(store.autoSwitchProfilesBySpace())
    {}
    bool operator==(const Snapshot&) const = default;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    const QString home = fuzz::scratchFolder();
    const QString folder = home + QStringLiteral("/config/orvik");
    QDir(folder).removeRecursively();
    fuzz::writeFile(folder + QStringLiteral("/orvik.cbor"),
                    QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    test::StoreServices services;
    std::optional<Snapshot> first;
    {
        platform::Defaults defaults(folder);
        DockStore store(services.over(defaults, home));
        (void)store.entries({QStringLiteral("/usr/share/applications/a.desktop")});
        first.emplace(store);
    }
    platform::Defaults defaults(folder);
    DockStore again(services.over(defaults, home));
    if (!(Snapshot(again) == *first))
        std::abort();
    return 0;
}
