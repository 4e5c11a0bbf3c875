/*
 * Tests how the store loads from, migrates and saves to a real platform::Defaults inside a
 * temporary home. The areas are the first-run dock and keys, the one-time copy from the halvo
 * domain, the migrations, damaged or oversized stored values, numbers clamped into the settings
 * ranges, the rule of notifying only on a real change but always saving, saving while loading,
 * batched file writes, and the process-wide store. makeStore wires the fixture's Defaults, fake
 * app resolver, fake clock and folders into DockStore::Services. Each call builds a new store on
 * the same Defaults, so calling it again acts as a restart that reads what the last store saved.
 * Damaged values are expected to be kept under their key plus unreadableSuffix.
 */
#include "model/DockStore.h"

#include "model/JsonCodec.h"
#include "model/UuidText.h"
#include "platform/files/Defaults.h"

#include "FakeAppResolver.h"
#include "FakeClock.h"
#include "FakeDesktops.h"
#include "LogCapture.h"
#include "TempHomeTest.h"
#include "UnprivilegedFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sys/stat.h>

using namespace orvik;

namespace {

// Encodes a value as compact JSON bytes, the form the store keeps under its keys. Anything that is
// not an array is encoded through toObject(), so a number or a string comes out as an empty
// object.
QByteArray jsonBytes(const QJsonValue& value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// Keeps only the kinds, so the expected list does not depend on the ids that were generated.
QList<DockItem::Kind> kindsOf(const QList<DockItem>& items)
{
    QList<DockItem::Kind> kinds;
    for (const DockItem& item : items)
        kinds << item.kind;
    return kinds;
}

} // namespace

class DockStoreTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        // The base SetUp makes the temporary home first. Only then can the config folder inside it
        // be used.
        TempHomeTest::SetUp();
        // Each test gets a new Defaults on the temporary config folder, so no stored state carries
        // over between tests.
        m_defaults = std::make_unique<platform::Defaults>(configHome() + QStringLiteral("/orvik"));
        // Only a path. A test clears it to run with no Downloads folder.
        downloads = homePath() + QStringLiteral("/Downloads");
    }

    void TearDown() override
    {
        // The Defaults is destroyed while the temporary home still exists, before the base
        // TearDown runs.
        m_defaults.reset();
        TempHomeTest::TearDown();
    }

    platform::Defaults& defaults() { return *m_defaults; }

    // A desktop file that exists, so the first-run dock takes it.
    QString app(const QString& desktopId)
    {
        // The entry is kept minimal: its Name is the desktop id itself and its Exec is "true".
        return writeFile(QStringLiteral(".local/share/applications/") + desktopId,
                         "[Desktop Entry]\nType=Application\nName=" + desktopId.toUtf8() + "\nExec=true\n");
    }

    // The apps of a typical desktop: all four default apps and a settings app.
    void installTypicalDesktop()
    {
        // Fills the four MIME types the store asks about, checked later in the order the store
        // asks. One settings app is also listed as installed.
        apps.defaultApps = {{"inode/directory", app("org.gnome.Nautilus.desktop")},
                            {"x-scheme-handler/https", app("firefox-esr.desktop")},
                            {"text/plain", app("org.gnome.TextEditor.desktop")},
                            {"audio/mpeg", app("rhythmbox.desktop")}};
        apps.installed = {{"gnome-control-center.desktop", app("gnome-control-center.desktop")}};
    }

    std::unique_ptr<DockStore> makeStore()
    {
        // Services fields that are not set here keep their defaults.
        DockStore::Services services;
        services.defaults = m_defaults.get();
        services.apps = &apps;
        services.clock = &clock;
        services.downloadsFolder = downloads;
        services.iconsFolder = dataHome() + QStringLiteral("/Orvik/Icons");
        return std::make_unique<DockStore>(services);
    }

    // Stores `value` in the defaults as JSON data under `key`.
    void storeJson(const QString& key, const QJsonValue& value) { defaults().set(key, jsonBytes(value)); }

    QJsonValue storedJsonValue(const QString& key)
    {
        // Parses the bytes stored at key. An unparsable or missing value gives an empty
        // QJsonValue.
        return parseJson(defaults().data(key)).valueOr(QJsonValue());
    }

    // A fake app resolver: its defaultApps and installed maps answer the store, and asked records
    // each MIME type queried.
    test::FakeAppResolver apps;
    test::FakeClock clock;
    // The Downloads path given to each new store. It is reset per row where rows change it.
    QString downloads;

private:
    // Held by pointer so TearDown can destroy it before the temporary home is removed.
    std::unique_ptr<platform::Defaults> m_defaults;
};

TEST_F(DockStoreTest, FirstStartFillsTheDockAndWritesEveryKey)
{
    installTypicalDesktop();
    const auto store = makeStore();

    using Kind = DockItem::Kind;
    // The first-run order: the four default apps in the order asked, the settings app, a
    // separator, the clock, date and battery widgets, a separator, Downloads sorted by date added,
    // and the trash.
    const QList<Kind> expected{Kind::app(apps.defaultApps["inode/directory"]),
                               Kind::app(apps.defaultApps["x-scheme-handler/https"]),
                               Kind::app(apps.defaultApps["text/plain"]),
                               Kind::app(apps.defaultApps["audio/mpeg"]),
                               Kind::app(apps.installed["gnome-control-center.desktop"]),
                               Kind::separator(),
                               Kind::widget(WidgetKind::clock),
                               Kind::widget(WidgetKind::date),
                               Kind::widget(WidgetKind::battery),
                               Kind::separator(),
                               Kind::folder(downloads, StackSort::dateAdded),
                               Kind::trash()};
    EXPECT_EQ(kindsOf(store->items()), expected);
    // Collecting the ids into a set shows that every item got its own id: the set is as large as
    // the list.
    QSet<QUuid> ids;
    for (const DockItem& item : store->items()) {
        ids.insert(item.id);
        // First-run items carry no width or height scale override.
        EXPECT_FALSE(item.widthScale || item.heightScale);
    }
    EXPECT_EQ(ids.size(), store->items().size());
    EXPECT_EQ(store->settings(), DockSettings());
    EXPECT_FALSE(store->isLoading());
    // The Qt properties must report the same state as the getters.
    EXPECT_FALSE(store->property("isLoading").toBool());
    EXPECT_EQ(store->property("items").value<QList<DockItem>>(), store->items());
    EXPECT_FALSE(store->iconPackPath().has_value());
    EXPECT_TRUE(store->customIcons().isEmpty());
    EXPECT_TRUE(store->savedThemes().isEmpty());
    EXPECT_FALSE(store->autoSwitchProfilesBySpace());

    ASSERT_EQ(store->profiles().size(), 1);
    const DockProfile& profile = store->profiles().first();
    EXPECT_EQ(profile.name, QStringLiteral("Default"));
    EXPECT_EQ(profile.symbol, QStringLiteral("dock.rectangle"));
    EXPECT_EQ(profile.items, store->items());
    EXPECT_EQ(profile.settings, store->settings());
    EXPECT_TRUE(profile.spaceIDs.isEmpty());
    EXPECT_EQ(store->activeProfileID(), profile.id);

    // Both one-time migrations are marked as done on the first start, so they never run on a later
    // start.
    EXPECT_TRUE(defaults().boolValue(DockStore::halvoMigrationKey));
    EXPECT_TRUE(defaults().boolValue(DockStore::followMouseMigrationKey));
    // Every key is written on the first start, even those that only hold default values.
    for (const QString& key :
         {DockStore::itemsKey, DockStore::settingsKey, DockStore::customIconsKey, DockStore::themesKey,
          DockStore::profilesKey, DockStore::activeProfileKey, DockStore::autoSwitchProfilesKey})
        EXPECT_TRUE(defaults().contains(key)) << key.toStdString();
    // An empty icon pack path is stored as a missing key, not as an empty value.
    EXPECT_FALSE(defaults().contains(DockStore::iconPackKey));
    // The storage types: items are JSON bytes, custom icons a variant map, and automatic switching
    // a bool.
    EXPECT_EQ(defaults().object(DockStore::itemsKey).typeId(), QMetaType::QByteArray);
    EXPECT_EQ(defaults().object(DockStore::customIconsKey).typeId(), QMetaType::QVariantMap);
    EXPECT_EQ(defaults().object(DockStore::autoSwitchProfilesKey).typeId(), QMetaType::Bool);
    EXPECT_EQ(defaults().string(DockStore::activeProfileKey), uuidText(profile.id));
    EXPECT_EQ(DockItem::listFromJson(storedJsonValue(DockStore::itemsKey)).valueOr({}), store->items());
    // The settings JSON holds exactly fieldCount keys, so every field is written out.
    EXPECT_EQ(storedJsonValue(DockStore::settingsKey).toObject().size(), DockSettings::fieldCount);

    // The next start reads back the same state and writes nothing new.
    const QList<DockItem> items = store->items();
    const QList<DockProfile> profiles = store->profiles();
    // A second store on the same Defaults acts as a restart.
    const auto again = makeStore();
    EXPECT_EQ(again->items(), items);
    EXPECT_EQ(again->profiles(), profiles);
    EXPECT_EQ(again->activeProfileID(), profile.id);
}

TEST_F(DockStoreTest, FirstRunAppsFollowWhatTheDesktopHas)
{
    const struct {
        // name labels the row, and prepare fills the fake resolver or changes the folder before
        // the store is made.
        const char* name;
        std::function<void()> prepare;
        QStringList appIds; // desktop ids of the app items, in order
        bool downloadsFolder;
    } rows[] = {
        {"nothing installed", [] {}, {}, true},
        {"a default app whose file is gone is skipped",
         [this] {
             // gone.desktop is never written, so its path names a file that does not exist.
             apps.defaultApps = {{"inode/directory", app("nautilus.desktop")},
                                 {"text/plain", homePath() + "/.local/share/applications/gone.desktop"},
                                 {"audio/mpeg", app("vlc.desktop")}};
         },
         {"nautilus.desktop", "vlc.desktop"},
         true},
        {"one app for several types is pinned once",
         [this] {
             // The same file answers two MIME types.
             apps.defaultApps = {{"text/plain", app("kate.desktop")}, {"audio/mpeg", app("kate.desktop")}};
         },
         {"kate.desktop"},
         true},
        {"the first installed settings app wins",
         [this] {
             // Of the two installed settings apps, the store picks systemsettings.desktop, even
             // though it is listed second here.
             apps.installed = {{"xfce-settings-manager.desktop", app("xfce-settings-manager.desktop")},
                               {"systemsettings.desktop", app("systemsettings.desktop")}};
         },
         {"systemsettings.desktop"},
         true},
        {"no Downloads folder", [this] { downloads.clear(); }, {}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Resets the fake, its asked list included, so that nothing from the last row remains.
        apps = {};
        downloads = homePath() + QStringLiteral("/Downloads");
        row.prepare();
        const auto store = makeStore();
        // defaultItems builds the first-run list on demand, whatever is stored.
        const QList<DockItem> items = store->defaultItems();
        QStringList appIds;
        bool hasFolder = false;
        for (const DockItem& item : items) {
            if (const auto* a = item.kind.asApp())
                appIds << QFileInfo(a->path).fileName();
            if (const auto* f = item.kind.asFolder())
                hasFolder = f->path == downloads && f->sort == StackSort::dateAdded;
        }
        EXPECT_EQ(appIds, row.appIds);
        EXPECT_EQ(hasFolder, row.downloadsFolder);
        EXPECT_TRUE(items.last().kind.isTrash());
        // The count is the apps, plus five fixed items (two separators and three widgets), plus
        // the folder if there is one, plus the trash. With nothing installed and a Downloads
        // folder that is 0 + 5 + 1 + 1 = 7.
        EXPECT_EQ(items.size(), row.appIds.size() + 5 + (row.downloadsFolder ? 1 : 0) + 1);
        // The four MIME types are always asked first, in this order, even when none of them has an
        // app.
        EXPECT_EQ(apps.asked.mid(0, 4),
                  (QStringList{"inode/directory", "x-scheme-handler/https", "text/plain", "audio/mpeg"}));
    }
}

TEST_F(DockStoreTest, EarlierAppIsCopiedOnceAtTheVeryFirstStart)
{
    const QList<DockItem> earlierItems{DockItem::make(DockItem::Kind::widget(WidgetKind::pomodoro))};
    // The items, the switching flag and the other keys are written into the halvo domain, not into
    // the app's own domain.
    const QString halvo = DockStore::halvoDomain;
    defaults().set(DockStore::itemsKey, jsonBytes(DockItem::listToJson(earlierItems)), halvo);
    defaults().set(DockStore::autoSwitchProfilesKey, true, halvo);
    defaults().set(QStringLiteral("settings.page"), QStringLiteral("themes"), halvo);
    // The window-frame key, the languages key and the dotted-prefix key are expected to be left
    // behind. The "nsLowerCase" key, whose prefix is lower case, is expected to be copied.
    defaults().set(QStringLiteral("NSWindow Frame main"), QStringLiteral("0 0 10 10"), halvo);
    defaults().set(QStringLiteral("AppleLanguages"), QVariantList{QStringLiteral("tr")}, halvo);
    defaults().set(QStringLiteral("com.apple.something"), 1, halvo);
    defaults().set(QStringLiteral("nsLowerCase"), 2, halvo);

    const auto store = makeStore();
    // There were no stored items yet, so the copied items replace the first-run dock.
    EXPECT_EQ(store->items(), earlierItems);
    EXPECT_TRUE(store->autoSwitchProfilesBySpace());
    EXPECT_EQ(defaults().string(QStringLiteral("settings.page")), QStringLiteral("themes"));
    EXPECT_EQ(defaults().integer(QStringLiteral("nsLowerCase")), 2);
    EXPECT_FALSE(defaults().contains(QStringLiteral("NSWindow Frame main")));
    EXPECT_FALSE(defaults().contains(QStringLiteral("AppleLanguages")));
    EXPECT_FALSE(defaults().contains(QStringLiteral("com.apple.something")));
    EXPECT_TRUE(defaults().boolValue(DockStore::halvoMigrationKey));
}

TEST_F(DockStoreTest, EarlierAppIsNotCopiedOverStoredItemsNorLater)
{
    const QList<DockItem> mine{DockItem::make(DockItem::Kind::trash())};
    storeJson(DockStore::itemsKey, DockItem::listToJson(mine));
    // A key that exists only in the halvo domain. It would arrive only if the copy ran.
    defaults().set(QStringLiteral("halvoOnly"), true, DockStore::halvoDomain);
    {
        const auto store = makeStore();
        // Items already stored in the app's domain win, and the halvo domain is not copied.
        EXPECT_EQ(store->items(), mine);
    }
    EXPECT_FALSE(defaults().contains(QStringLiteral("halvoOnly")));
    EXPECT_TRUE(defaults().boolValue(DockStore::halvoMigrationKey));

    // With the items gone, the next start builds the first-run dock. The migration flag from the
    // first start keeps the halvo key from arriving now as well.
    defaults().remove(DockStore::itemsKey);
    const auto later = makeStore();
    EXPECT_FALSE(defaults().contains(QStringLiteral("halvoOnly")));
    EXPECT_TRUE(later->items().last().kind.isTrash());
}

TEST_F(DockStoreTest, OneTimeAndEveryStartMigrations)
{
    const struct {
        const char* name;
        std::function<void(DockSettings&)> stored;
        bool followMouseMigrated;
        std::function<void(const DockSettings&)> check;
    } rows[] = {
        {"old now-playing width", [](DockSettings& s) { s.nowPlayingWidth = 3.4; }, true,
         [](const DockSettings& s) { EXPECT_EQ(s.nowPlayingWidth, 4.2); }},
        {"a width near the old one stays", [](DockSettings& s) { s.nowPlayingWidth = 3.45; }, true,
         [](const DockSettings& s) { EXPECT_EQ(s.nowPlayingWidth, 3.45); }},
        {"primary display before the migration",
         [](DockSettings& s) { s.screenMode = DockScreenMode::primary; }, false,
         [](const DockSettings& s) { EXPECT_EQ(s.screenMode, DockScreenMode::followMouse); }},
        {"primary display chosen after the migration",
         [](DockSettings& s) { s.screenMode = DockScreenMode::primary; }, true,
         [](const DockSettings& s) { EXPECT_EQ(s.screenMode, DockScreenMode::primary); }},
        {"a specific display is left alone", [](DockSettings& s) { s.screenMode = DockScreenMode::specific; },
         false, [](const DockSettings& s) { EXPECT_EQ(s.screenMode, DockScreenMode::specific); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        DockSettings stored;
        row.stored(stored);
        storeJson(DockStore::settingsKey, stored.toJson());
        // Each row sets or removes the flag itself, because the previous row's start has set it.
        if (row.followMouseMigrated)
            defaults().set(DockStore::followMouseMigrationKey, true);
        else
            defaults().remove(DockStore::followMouseMigrationKey);
        const auto store = makeStore();
        row.check(store->settings());
        // The migrated value is also written back to the stored settings, not only used in memory.
        row.check(DockSettings::fromJson(storedJsonValue(DockStore::settingsKey)).valueOr({}));
        // The flag is set after every start, so the move to followMouse happens once at most.
        EXPECT_TRUE(defaults().boolValue(DockStore::followMouseMigrationKey));
    }
}

TEST_F(DockStoreTest, OnlyTheExactOldProfileNameIsRenamed)
{
    auto profile = [](const QString& name) {
        return DockProfile{QUuid::createUuid(), name, QStringLiteral("star"), {}, DockSettings(), {7}};
    };
    // Only an exact, case-sensitive match is renamed: both exact entries become "Default", while
    // the lowercase one and Work keep their names.
    const QList<DockProfile> stored{profile(QStringLiteral("Varsayılan")),
                                    profile(QStringLiteral("varsayılan")), profile(QStringLiteral("Work")),
                                    profile(QStringLiteral("Varsayılan"))};
    storeJson(DockStore::profilesKey, DockProfile::listToJson(stored));
    const auto store = makeStore();
    ASSERT_EQ(store->profiles().size(), 4);
    EXPECT_EQ(store->profiles()[0].name, QStringLiteral("Default"));
    EXPECT_EQ(store->profiles()[1].name, QStringLiteral("varsayılan"));
    EXPECT_EQ(store->profiles()[2].name, QStringLiteral("Work"));
    EXPECT_EQ(store->profiles()[3].name, QStringLiteral("Default"));
    // Profiles were loaded, so no first profile is added and none is made active.
    EXPECT_FALSE(store->activeProfileID().has_value());
}

TEST_F(DockStoreTest, UnreadableValuesFallBackAndAreKeptAside)
{
    const QUuid someId = QUuid::createUuid();
    // A profile that would be valid, except that its desktop ids are replaced by a fraction.
    QJsonObject badProfile = DockProfile{someId, "P", "s", {}, DockSettings(), {}}.toJson();
    badProfile.insert(QStringLiteral("spaceIDs"), QJsonArray{0.5});
    QJsonObject badTheme = DockTheme{}.toJson();
    // A theme that is missing one required key.
    badTheme.remove(QStringLiteral("shadow"));
    QJsonObject wrongSetting = DockSettings().toJson();
    // A single field with the wrong type, which is enough to reject the whole settings object.
    wrongSetting.insert(QStringLiteral("iconSize"), QStringLiteral("huge"));

    const struct {
        const char* name;
        QString key;
        QVariant stored;
        std::function<void(const DockStore&)> check;
    } rows[] = {
        {"items of a widget kind this version lacks", DockStore::itemsKey,
         jsonBytes(QJsonArray{QJsonObject{{"id", uuidText(someId)},
                                          {"kind", QJsonObject{{"widget", QJsonObject{{"_0", "radar"}}}}}}}),
         [](const DockStore& s) { EXPECT_TRUE(s.items().last().kind.isTrash()); }},
        {"items that are not data", DockStore::itemsKey, QStringLiteral("[]"),
         [](const DockStore& s) { EXPECT_TRUE(s.items().last().kind.isTrash()); }},
        {"items that are not JSON", DockStore::itemsKey, QByteArray("\xff\x00garbage", 9),
         [](const DockStore& s) { EXPECT_TRUE(s.items().last().kind.isTrash()); }},
        {"settings with one wrong type", DockStore::settingsKey, jsonBytes(wrongSetting),
         [](const DockStore& s) { EXPECT_EQ(s.settings(), DockSettings()); }},
        {"settings that are a list", DockStore::settingsKey, jsonBytes(QJsonArray{1}),
         [](const DockStore& s) { EXPECT_EQ(s.settings(), DockSettings()); }},
        {"custom icons with a number", DockStore::customIconsKey,
         QVariantMap{{"/a.desktop", "/icons/a.png"}, {"/b.desktop", 3}},
         [](const DockStore& s) { EXPECT_TRUE(s.customIcons().isEmpty()); }},
        {"custom icons that are text", DockStore::customIconsKey, QStringLiteral("/icons"),
         [](const DockStore& s) { EXPECT_TRUE(s.customIcons().isEmpty()); }},
        {"an icon pack that is a number", DockStore::iconPackKey, 12,
         [](const DockStore& s) { EXPECT_FALSE(s.iconPackPath().has_value()); }},
        {"themes with one lacking a key", DockStore::themesKey,
         jsonBytes(QJsonArray{DockTheme{}.toJson(), badTheme}),
         [](const DockStore& s) { EXPECT_EQ(s.savedThemes(), QList<DockTheme>{DockTheme{}}); }},
        {"profiles with a fractional desktop id", DockStore::profilesKey, jsonBytes(QJsonArray{badProfile}),
         [](const DockStore& s) {
             ASSERT_EQ(s.profiles().size(), 1);
             EXPECT_EQ(s.profiles()[0].name, QStringLiteral("Default"));
         }},
        {"an active profile that is no UUID", DockStore::activeProfileKey, QStringLiteral("not-a-uuid"),
         [](const DockStore& s) { EXPECT_EQ(s.activeProfileID(), s.profiles()[0].id); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Wipes the app's domain, so each row starts from an empty store.
        for (const QString& key : defaults().domain(platform::Defaults::appDomain).keys())
            defaults().remove(key);
        defaults().set(row.key, row.stored);
        const auto store = makeStore();
        row.check(*store);
        // The raw stored value is kept unchanged under the key plus unreadableSuffix.
        EXPECT_EQ(defaults().object(row.key + DockStore::unreadableSuffix), row.stored);
        // The key itself is rewritten with a value the store can read.
        EXPECT_NE(defaults().object(row.key), row.stored);
    }
}

TEST_F(DockStoreTest, OnlyTheLatestUnreadableValueIsKept)
{
    defaults().set(DockStore::settingsKey, QByteArray("first"));
    // Each makeStore is a start. The store is destroyed right away, but the unreadable value has
    // already been set aside.
    makeStore();
    defaults().set(DockStore::settingsKey, QByteArray("second"));
    makeStore();
    // The second unreadable value replaces the first one that was kept.
    EXPECT_EQ(defaults().data(DockStore::settingsKey + DockStore::unreadableSuffix), QByteArray("second"));
    // A readable value leaves the kept one alone.
    makeStore();
    EXPECT_EQ(defaults().data(DockStore::settingsKey + DockStore::unreadableSuffix), QByteArray("second"));
}

TEST_F(DockStoreTest, OlderStoredSettingsAndProfilesLoadWithDefaultsForNewFields)
{
    QJsonObject older = DockSettings().toJson();
    // Two keys are removed and an unknown one is added, as in settings stored by an older or a
    // different version.
    older.remove(QStringLiteral("shelfRemoveAfterDrag"));
    older.remove(QStringLiteral("windowPreviews"));
    older.insert(QStringLiteral("iconSize"), 70);
    older.insert(QStringLiteral("retiredSetting"), QStringLiteral("whatever"));
    storeJson(DockStore::settingsKey, older);
    DockProfile profile{
        QUuid::createUuid(), "Home", "house", {DockItem::make(DockItem::Kind::trash())}, {}, {2}};
    QJsonObject profileJson = profile.toJson();
    profileJson.insert(QStringLiteral("settings"), older);
    storeJson(DockStore::profilesKey, QJsonArray{profileJson});
    // The active id is stored in lower case, to check that it is matched whatever its case.
    defaults().set(DockStore::activeProfileKey, uuidText(profile.id).toLower());

    const auto store = makeStore();
    EXPECT_EQ(store->settings().iconSize, 70);
    // A field missing from the stored JSON takes its DockSettings default, which this test expects
    // to be true.
    EXPECT_TRUE(store->settings().shelfRemoveAfterDrag);
    ASSERT_EQ(store->profiles().size(), 1);
    EXPECT_EQ(store->profiles()[0].settings.iconSize, 70);
    EXPECT_EQ(store->profiles()[0].items, profile.items);
    EXPECT_EQ(store->activeProfileID(), profile.id);
    // Missing and unknown keys do not make a value unreadable, so nothing is set aside.
    EXPECT_FALSE(defaults().contains(DockStore::settingsKey + DockStore::unreadableSuffix));
    EXPECT_FALSE(defaults().contains(DockStore::profilesKey + DockStore::unreadableSuffix));
    // The active id is rewritten in uuidText form.
    EXPECT_EQ(defaults().string(DockStore::activeProfileKey), uuidText(profile.id));
}

TEST_F(DockStoreTest, ADanglingActiveProfileIdIsKeptAsStored)
{
    const QUuid dangling = QUuid::createUuid();
    defaults().set(DockStore::activeProfileKey, uuidText(dangling));
    // No profiles are stored yet, so the first profile is made. The dangling id names none of
    // them.
    const auto store = makeStore();
    ASSERT_EQ(store->profiles().size(), 1);
    // The first profile is made active.
    EXPECT_EQ(store->activeProfileID(), store->profiles()[0].id);

    DockProfile other = store->profiles()[0];
    other.id = QUuid::createUuid();
    // Stores a profile list without the dangling id, then stores the dangling id as the active
    // one.
    store->setProfiles({other});
    store->setActiveProfileID(dangling);
    const auto again = makeStore();
    // With profiles already loaded, a stored active id that matches none of them is kept as it is,
    // not replaced.
    EXPECT_EQ(again->activeProfileID(), dangling);
    EXPECT_EQ(again->profiles(), QList<DockProfile>{other});
}

// One row per persisted property: how to assign the current value again, a different value,
// and how to change it in place without changing it.
struct PropertyCase {
    // Labels the row in the trace.
    const char* name;
    // The Qt signal that must fire on a real change.
    const char* signal;
    // Assigns the value the store already holds.
    std::function<void(DockStore&)> assignEqual;
    // Assigns a value that differs from the one held.
    std::function<void(DockStore&)> assignDifferent;
    std::function<void(DockStore&)> mutateUnchanged; // null when the property has no in-place change
    // Whether every assignment and mutation also runs the icon-cache invalidator.
    bool invalidatesIcons;
};

const PropertyCase propertyCases[] = {
    {"items", SIGNAL(itemsChanged()), [](DockStore& s) { s.setItems(s.items()); },
     [](DockStore& s) { s.setItems({}); }, [](DockStore& s) { s.mutateItems([](QList<DockItem>&) {}); },
     false},
    {"settings", SIGNAL(settingsChanged()), [](DockStore& s) { s.setSettings(s.settings()); },
     [](DockStore& s) {
         DockSettings changed = s.settings();
         changed.autoHide = !changed.autoHide;
         s.setSettings(changed);
     },
     [](DockStore& s) { s.mutateSettings([](DockSettings& d) { d.iconSize = d.iconSize; }); }, false},
    {"customIcons", SIGNAL(customIconsChanged()), [](DockStore& s) { s.setCustomIcons(s.customIcons()); },
     [](DockStore& s) {
         s.setCustomIcons({{"/a.desktop", "/i/a.png"}});
     },
     [](DockStore& s) { s.mutateCustomIcons([](QMap<QString, QString>&) {}); }, true},
    {"iconPackPath", SIGNAL(iconPackPathChanged()), [](DockStore& s) { s.setIconPackPath(s.iconPackPath()); },
     [](DockStore& s) { s.setIconPackPath(QStringLiteral("/packs/round")); }, nullptr, true},
    {"savedThemes", SIGNAL(savedThemesChanged()), [](DockStore& s) { s.setSavedThemes(s.savedThemes()); },
     [](DockStore& s) {
         s.setSavedThemes({DockTheme{QUuid::createUuid(), QStringLiteral("Mine")}});
     },
     [](DockStore& s) { s.mutateSavedThemes([](QList<DockTheme>&) {}); }, false},
    {"profiles", SIGNAL(profilesChanged()), [](DockStore& s) { s.setProfiles(s.profiles()); },
     [](DockStore& s) {
         QList<DockProfile> profiles = s.profiles();
         profiles[0].spaceIDs << 4;
         s.setProfiles(profiles);
     },
     [](DockStore& s) { s.mutateProfiles([](QList<DockProfile>&) {}); }, false},
    {"activeProfileID", SIGNAL(activeProfileIDChanged()),
     [](DockStore& s) { s.setActiveProfileID(s.activeProfileID()); },
     [](DockStore& s) { s.setActiveProfileID(std::nullopt); }, nullptr, false},
    {"autoSwitchProfilesBySpace", SIGNAL(autoSwitchProfilesBySpaceChanged()),
     [](DockStore& s) { s.setAutoSwitchProfilesBySpace(s.autoSwitchProfilesBySpace()); },
     [](DockStore& s) { s.setAutoSwitchProfilesBySpace(true); }, nullptr, false},
};

TEST_F(DockStoreTest, SetterRuleNotifiesOnlyOnRealChangeAndAlwaysSaves)
{
    const auto store = makeStore();
    int iconInvalidations = 0;
    // Counts each call of the icon-cache invalidator.
    store->setIconCachesInvalidator([&] { ++iconInvalidations; });
    // A value written behind the store's back shows whether the next change saved all keys.
    const QByteArray marker("not what the store holds");
    // Overwrites the items key. Any save rewrites it, whichever property changed, so a fresh value
    // there proves that a full save happened.
    auto markStale = [&] { defaults().set(DockStore::itemsKey, marker); };
    auto savedSinceMarked = [&] { return defaults().data(DockStore::itemsKey) != marker; };

    for (const PropertyCase& c : propertyCases) {
        SCOPED_TRACE(c.name);
        QSignalSpy spy(store.get(), c.signal);
        QSignalSpy others(store.get(), SIGNAL(isLoadingChanged()));
        const int invalidationsBefore = iconInvalidations;

        markStale();
        c.assignEqual(*store);
        // Assigning an equal value emits nothing but still saves.
        EXPECT_EQ(spy.count(), 0);
        EXPECT_TRUE(savedSinceMarked());

        markStale();
        c.assignDifferent(*store);
        EXPECT_EQ(spy.count(), 1);
        EXPECT_TRUE(savedSinceMarked());

        int expectedInvalidations = 2;
        if (c.mutateUnchanged) {
            markStale();
            c.mutateUnchanged(*store);
            // mutate emits even when the callback changes nothing, which brings the count to 2.
            EXPECT_EQ(spy.count(), 2);
            EXPECT_TRUE(savedSinceMarked());
            ++expectedInvalidations;
        }
        // For the icon properties the invalidator runs on every assignment and mutation, equal
        // ones included. That is 3 calls for customIcons and 2 for iconPackPath, which has no
        // mutate.
        EXPECT_EQ(iconInvalidations - invalidationsBefore, c.invalidatesIcons ? expectedInvalidations : 0);
        // The changes never touch the loading state.
        EXPECT_EQ(others.count(), 0);
    }

    // After all that, a new store reads exactly what this one holds.
    const auto reread = makeStore();
    EXPECT_EQ(reread->items(), store->items());
    EXPECT_EQ(reread->settings(), store->settings());
    EXPECT_EQ(reread->customIcons(), store->customIcons());
    EXPECT_EQ(reread->iconPackPath(), store->iconPackPath());
    EXPECT_EQ(reread->savedThemes(), store->savedThemes());
    EXPECT_EQ(reread->profiles(), store->profiles());
    EXPECT_EQ(reread->activeProfileID(), store->activeProfileID());
    EXPECT_EQ(reread->autoSwitchProfilesBySpace(), store->autoSwitchProfilesBySpace());
}

TEST_F(DockStoreTest, NothingIsSavedWhileLoading)
{
    const auto store = makeStore();
    // Counts each change of the loading state.
    QSignalSpy loading(store.get(), &DockStore::isLoadingChanged);
    const QByteArray marker("marker");
    defaults().set(DockStore::itemsKey, marker);

    store->setLoading(true);
    EXPECT_EQ(loading.count(), 1);
    // Setting the same loading state again emits nothing.
    store->setLoading(true);
    EXPECT_EQ(loading.count(), 1);
    store->mutateSettings([](DockSettings& s) { s.iconSize = 30; });
    // While loading, neither a change nor an explicit save writes to the Defaults.
    store->save();
    EXPECT_EQ(defaults().data(DockStore::itemsKey), marker);

    // Leaving the loading state does not save by itself. Only the next save does.
    store->setLoading(false);
    EXPECT_EQ(defaults().data(DockStore::itemsKey), marker);
    store->save();
    EXPECT_NE(defaults().data(DockStore::itemsKey), marker);
}

TEST_F(DockStoreTest, SavingRemovesEmptyOptionalsAndSkipsValuesThatCannotBeEncoded)
{
    const auto store = makeStore();
    store->setIconPackPath(QStringLiteral("/packs/a"));
    EXPECT_EQ(defaults().string(DockStore::iconPackKey), QStringLiteral("/packs/a"));
    store->setIconPackPath(std::nullopt);
    // An empty optional removes its key instead of storing an empty value.
    EXPECT_FALSE(defaults().contains(DockStore::iconPackKey));
    store->setActiveProfileID(std::nullopt);
    EXPECT_FALSE(defaults().contains(DockStore::activeProfileKey));

    const QByteArray itemsBefore = defaults().data(DockStore::itemsKey);
    // A NaN width cannot be encoded as JSON.
    DockItem broken = DockItem::make(DockItem::Kind::spacer(std::numeric_limits<double>::quiet_NaN()));
    store->setItems({broken});
    store->setAutoSwitchProfilesBySpace(true);
    // The items key keeps its earlier bytes. The next save still writes the other keys, so the
    // automatic switching flag arrives.
    EXPECT_EQ(defaults().data(DockStore::itemsKey), itemsBefore);
    EXPECT_TRUE(defaults().boolValue(DockStore::autoSwitchProfilesKey));
}

TEST_F(DockStoreTest, ManySettingChangesAreWrittenToDiskInFewFiles)
{
    const auto store = makeStore();
    // Writes out everything pending, so the count below covers only the loop's changes.
    defaults().flush();
    const int writesBefore = defaults().fileWrites();
    for (int i = 0; i < 100; ++i)
        store->mutateSettings([i](DockSettings& s) { s.iconSize = 40 + i; });
    // Lets any write that is due run now. The 100 changes still produce one write at most.
    QCoreApplication::processEvents();
    EXPECT_LE(defaults().fileWrites() - writesBefore, 1);
    defaults().flush();
    // After the flush exactly one write has happened: the changes were batched.
    EXPECT_EQ(defaults().fileWrites() - writesBefore, 1);

    // What reached the file is the last state.
    platform::Defaults fromDisk(configHome() + QStringLiteral("/orvik"));
    // Read directly, without the store, so no clamping applies. The last change set 40 + 99 = 139.
    EXPECT_EQ(DockSettings::fromJson(parseJson(fromDisk.data(DockStore::settingsKey)).valueOr({}))
                  .valueOr({})
                  .iconSize,
              139);
}

// One element that this version cannot read (a kind a newer version added, a damaged id, ...)
// among eleven good ones: the dock shows the eleven, leaves the one out, keeps the stored bytes
// aside and says once how many it left out and why.
TEST_F(DockStoreTest, StoredItemsAreReadElementByElement)
{
    QList<DockItem> good;
    for (int i = 0; i < 5; ++i)
        good << DockItem::make(DockItem::Kind::app(QStringLiteral("/apps/app%1.desktop").arg(i)));
    good << DockItem::make(DockItem::Kind::separator())
         << DockItem::make(DockItem::Kind::widget(WidgetKind::clock))
         << DockItem::make(DockItem::Kind::spacer(20)) << DockItem::make(DockItem::Kind::separator())
         << DockItem::make(DockItem::Kind::folder(downloads, StackSort::name))
         << DockItem::make(DockItem::Kind::trash());
    // Eleven good items, so a single bad element makes twelve.
    ASSERT_EQ(good.size(), 11);
    const QString id = uuidText(QUuid::createUuid());

    const struct {
        const char* name;
        QJsonValue element;
        const char* why;
    } rows[] = {
        {"a kind this version lacks",
         QJsonObject{{"id", id}, {"kind", QJsonObject{{"hologram", QJsonObject{}}}}}, "[5].kind"},
        {"a widget kind this version lacks",
         QJsonObject{{"id", id}, {"kind", QJsonObject{{"widget", QJsonObject{{"_0", "radar"}}}}}},
         "[5].kind"},
        {"an id that is no UUID", QJsonObject{{"id", "x"}, {"kind", QJsonObject{{"trash", QJsonObject{}}}}},
         "[5].id"},
        {"no kind", QJsonObject{{"id", id}}, "[5].kind"},
        {"two kinds",
         QJsonObject{{"id", id},
                     {"kind", QJsonObject{{"trash", QJsonObject{}}, {"separator", QJsonObject{}}}}},
         "[5].kind"},
        {"a scale that is text",
         QJsonObject{{"id", id}, {"kind", QJsonObject{{"separator", QJsonObject{}}}}, {"widthScale", "big"}},
         "[5].widthScale"},
        {"a number", 7, "[5]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Wipes the app's domain between rows.
        for (const QString& key : defaults().domain(platform::Defaults::appDomain).keys())
            defaults().remove(key);
        QJsonArray stored = DockItem::listToJson(good);
        stored.insert(5, row.element);
        const QByteArray bytes = jsonBytes(stored);
        defaults().set(DockStore::itemsKey, bytes);

        // Catches the warnings logged while the store loads.
        test::LogCapture log;
        const auto store = makeStore();
        EXPECT_EQ(store->items(), good);
        ASSERT_EQ(log.warnings().size(), 1) << log.warnings().join(u'\n').toStdString();
        const QString warning = log.warnings().constFirst();
        EXPECT_TRUE(warning.startsWith(QStringLiteral("Left out 1 of 12 stored dock items")))
            << warning.toStdString();
        EXPECT_TRUE(warning.contains(QLatin1String(row.why))) << warning.toStdString();
        EXPECT_TRUE(warning.contains(DockStore::itemsKey + DockStore::unreadableSuffix));
        // The bytes are kept under the suffixed key exactly as they were stored, bad element
        // included.
        EXPECT_EQ(defaults().data(DockStore::itemsKey + DockStore::unreadableSuffix), bytes);
        // The items key is rewritten with only the eleven items that were readable.
        EXPECT_EQ(DockItem::listFromJson(storedJsonValue(DockStore::itemsKey)).valueOr({}), good);
    }

    // Nothing readable at all: the first-run dock, not an empty one.
    for (const QString& key : defaults().domain(platform::Defaults::appDomain).keys())
        defaults().remove(key);
    // Both elements are unreadable, so nothing is left and the first-run dock takes their place.
    defaults().set(DockStore::itemsKey, jsonBytes(QJsonArray{rows[0].element, rows[6].element}));
    test::LogCapture log;
    EXPECT_TRUE(makeStore()->items().last().kind.isTrash());
    EXPECT_EQ(log.warningsContaining(QStringLiteral("Left out 2 of 2 stored dock items")).size(), 1);
}

// A stored list of items far longer than any screen edge can show (a runaway script, a hostile
// file: 200,000 items held the start for seconds) is read up to what an edge can hold; the rest is
// said once and kept with the stored value. A profile's items are read the same way, to the item.
TEST_F(DockStoreTest, ItemsBeyondWhatAScreenEdgeHoldsAreLeftOutAndKept)
{
    // Spacers of 4 points and more, each of its own id.
    const auto spacers = [](qsizetype count, QList<QUuid>& ids) {
        // Builds the JSON text by hand. The widths run through 4 + i % 150, which gives 4 to 153,
        // and each spacer gets a new id.
        QByteArray json("[");
        for (qsizetype i = 0; i < count; ++i) {
            ids.append(QUuid::createUuid());
            json += (i > 0 ? "," : "") + QByteArray(R"({"id":")") + uuidText(ids.last()).toLatin1() +
                    R"(","kind":{"spacer":{"width":)" + QByteArray::number(4 + i % 150) + "}}}";
        }
        return json + "]";
    };
    constexpr qsizetype most = DockItem::mostInADock;
    const QString unreadable = DockStore::itemsKey + DockStore::unreadableSuffix;
    {
        QList<QUuid> ids;
        // Twenty thousand spacers, of which the first mostInADock (8192) are kept and the other
        // 11808 are left out.
        const QByteArray bytes = spacers(20000, ids);
        defaults().set(DockStore::itemsKey, bytes);
        test::LogCapture log;
        const auto store = makeStore();
        ASSERT_EQ(store->items().size(), most);
        EXPECT_EQ(store->items().first().id, ids.first());
        EXPECT_EQ(store->items().last().id, ids.at(most - 1));
        // The last kept spacer has index 8191. 8191 % 150 is 91, so its width is 4 + 91 = 95.
        EXPECT_EQ(store->items().last().kind, DockItem::Kind::spacer(4 + (most - 1) % 150));
        // The first profile is made from the items that were kept.
        EXPECT_EQ(store->profiles().constFirst().items, store->items());
        EXPECT_EQ(log.warnings(),
                  QStringList(QStringLiteral("Left out 11808 of 20000 stored dock items: a dock shows at "
                                             "most 8192, as many as a screen edge can hold; the stored value "
                                             "is kept under \"dock.items.v1.unreadable\".")));
        EXPECT_EQ(defaults().data(unreadable), bytes);
        // The items key now holds the items that were kept, and the full value stays under the
        // suffixed key.
        EXPECT_EQ(DockItem::listFromJson(storedJsonValue(DockStore::itemsKey)).valueOr({}), store->items());
    }

    // Wipes the domain before the profile half of the test.
    for (const QString& key : defaults().domain(platform::Defaults::appDomain).keys())
        defaults().remove(key);
    QList<QUuid> ids;
    QJsonObject crowded = DockProfile{QUuid::createUuid(), "Crowded", "s", {}, DockSettings(), {}}.toJson();
    // A profile with most + 1 = 8193 items. Work adds 1 more, which makes the 8194 in the warning,
    // with 1 of them left out.
    crowded.insert(QStringLiteral("items"), parseJson(spacers(most + 1, ids)).valueOr({}));
    const QList<DockItem> trash{DockItem::make(DockItem::Kind::trash())};
    const DockProfile work{QUuid::createUuid(), "Work", "briefcase", trash, DockSettings(), {}};
    // The items and settings keys are not stored here, so this start reads only the profiles.
    storeJson(DockStore::profilesKey, QJsonArray{work.toJson(), crowded});
    test::LogCapture log;
    const auto store = makeStore();
    ASSERT_EQ(store->profiles().size(), 2);
    EXPECT_EQ(store->profiles().at(0), work);
    EXPECT_EQ(store->profiles().at(1).items.size(), most);
    EXPECT_EQ(store->profiles().at(1).items.last().id, ids.at(most - 1));
    EXPECT_EQ(log.warnings(), QStringList(QStringLiteral(
                                  "Left out 1 of 8194 stored items of profiles: a dock shows at most 8192, "
                                  "as many as a screen edge can hold; the stored value is kept under "
                                  "\"dock.profiles.v1.unreadable\".")));
    // Only the profiles value was set aside. The items key has nothing unreadable.
    EXPECT_FALSE(defaults().contains(unreadable));
}

// Saved themes and profiles are read element by element too, and so are the items inside each
// profile.
TEST_F(DockStoreTest, StoredThemesAndProfilesAreReadElementByElement)
{
    DockTheme first;
    first.id = QUuid::createUuid();
    first.name = QStringLiteral("First");
    DockTheme last = first;
    last.id = QUuid::createUuid();
    last.name = QStringLiteral("Last");
    QJsonObject lacking = DockTheme{}.toJson();
    lacking.remove(QStringLiteral("shadow"));
    // The theme in the middle, index 1, is missing a key and is dropped. First and Last are kept.
    storeJson(DockStore::themesKey, QJsonArray{first.toJson(), lacking, last.toJson()});

    const DockItem kept1 = DockItem::make(DockItem::Kind::separator());
    const DockItem kept2 = DockItem::make(DockItem::Kind::trash());
    DockProfile home{QUuid::createUuid(), "Home", "house", {kept1, kept2}, DockSettings(), {1}};
    QJsonObject homeJson = home.toJson();
    QJsonArray homeItems = homeJson.value(QStringLiteral("items")).toArray();
    // An item of an unknown kind is inserted at index 1 of Home's items, so Home keeps kept1 and
    // kept2.
    homeItems.insert(1, QJsonObject{{"id", uuidText(QUuid::createUuid())},
                                    {"kind", QJsonObject{{"hologram", QJsonObject{}}}}});
    homeJson.insert(QStringLiteral("items"), homeItems);
    QJsonObject fractional = DockProfile{QUuid::createUuid(), "Odd", "s", {}, DockSettings(), {}}.toJson();
    // This profile is dropped as a whole, so its list of items is never counted.
    fractional.insert(QStringLiteral("spaceIDs"), QJsonArray{0.5});
    const DockProfile work{QUuid::createUuid(), "Work", "briefcase", {kept2}, DockSettings(), {}};
    storeJson(DockStore::profilesKey, QJsonArray{homeJson, fractional, work.toJson()});
    defaults().set(DockStore::activeProfileKey, uuidText(home.id));

    test::LogCapture log;
    const auto store = makeStore();
    EXPECT_EQ(store->savedThemes(), (QList<DockTheme>{first, last}));
    EXPECT_EQ(store->profiles(), (QList<DockProfile>{home, work}));
    EXPECT_EQ(store->activeProfileID(), home.id);
    EXPECT_EQ(log.warningsContaining(QStringLiteral("Left out 1 of 3 stored saved themes")).size(), 1);
    EXPECT_EQ(log.warningsContaining(QStringLiteral("[1].shadow")).size(), 1);
    EXPECT_EQ(log.warningsContaining(QStringLiteral("Left out 1 of 3 stored profiles")).size(), 1);
    // The items of the profiles that were read: three of Home's, one of Work's.
    EXPECT_EQ(log.warningsContaining(QStringLiteral("Left out 1 of 4 stored items of profiles")).size(), 1);
    EXPECT_EQ(log.warningsContaining(QStringLiteral("[0].items[1].kind")).size(), 1);
    // One warning each for themes, profiles and the items of profiles.
    EXPECT_EQ(log.warnings().size(), 3) << log.warnings().join(u'\n').toStdString();
    EXPECT_TRUE(defaults().contains(DockStore::themesKey + DockStore::unreadableSuffix));
    EXPECT_TRUE(defaults().contains(DockStore::profilesKey + DockStore::unreadableSuffix));
}

// Stored numbers outside the ranges the settings window offers would hang the dock (a
// magnification of 1e6 lays out a window 32,767 pixels high) or never show it (a negative icon
// size): at every start they are brought into those ranges, in the settings, the items, the saved
// themes and every profile, and what was changed is said once.
TEST_F(DockStoreTest, StoredNumbersAreClampedToTheSettingsRanges)
{
    // The key to override, the out-of-range value, a check of the clamped result, and the text the
    // warning must contain.
    const struct {
        const char* key;
        QJsonValue stored;
        std::function<void(const DockSettings&)> check;
        const char* said;
    } rows[] = {
        {"magnificationScale", 1e6, [](const DockSettings& s) { EXPECT_EQ(s.magnificationScale, 2.5); },
         "magnificationScale 1e+06 → 2.5"},
        {"iconSize", 2000, [](const DockSettings& s) { EXPECT_EQ(s.iconSize, 96); }, "iconSize 2000 → 96"},
        {"iconSize", -50, [](const DockSettings& s) { EXPECT_EQ(s.iconSize, 28); }, "iconSize -50 → 28"},
        {"padding", -1e9, [](const DockSettings& s) { EXPECT_EQ(s.padding, 2); }, "padding -1e+09 → 2"},
        {"spacing", 1e300, [](const DockSettings& s) { EXPECT_EQ(s.spacing, 24); }, "spacing 1e+300 → 24"},
        {"borderWidth", 1e4, [](const DockSettings& s) { EXPECT_EQ(s.borderWidth, 4); },
         "borderWidth 10000 → 4"},
        {"cornerRadius", -1, [](const DockSettings& s) { EXPECT_EQ(s.cornerRadius, 0); },
         "cornerRadius -1 → 0"},
        {"bottomOffset", 5000, [](const DockSettings& s) { EXPECT_EQ(s.bottomOffset, 40); },
         "bottomOffset 5000 → 40"},
        {"iconCornerFraction", 3, [](const DockSettings& s) { EXPECT_EQ(s.iconCornerFraction, 0.5); },
         "iconCornerFraction 3 → 0.5"},
        {"autoHideDelay", 3600, [](const DockSettings& s) { EXPECT_EQ(s.autoHideDelay, 1); },
         "autoHideDelay 3600 → 1"},
        {"screenSwitchDelay", -2, [](const DockSettings& s) { EXPECT_EQ(s.screenSwitchDelay, 0); },
         "screenSwitchDelay -2 → 0"},
        {"pomodoroMinutes", 0, [](const DockSettings& s) { EXPECT_EQ(s.pomodoroMinutes, 5); },
         "pomodoroMinutes 0 → 5"},
        {"breakMinutes", 1e5, [](const DockSettings& s) { EXPECT_EQ(s.breakMinutes, 30); },
         "breakMinutes 100000 → 30"},
        {"nowPlayingWidth", 0, [](const DockSettings& s) { EXPECT_EQ(s.nowPlayingWidth, 2.2); },
         "nowPlayingWidth 0 → 2.2"},
        {"nowPlayingHeight", 50, [](const DockSettings& s) { EXPECT_EQ(s.nowPlayingHeight, 2.2); },
         "nowPlayingHeight 50 → 2.2"},
        {"tint", QJsonObject{{"r", 2}, {"g", -1}, {"b", 0.5}, {"a", 9}},
         [](const DockSettings& s) {
             EXPECT_EQ(s.tint, (CodableColor{1, 0, 0.5, 1}));
         },
         "tint.r 2 → 1, tint.g -1 → 0, tint.a 9 → 1"},
        {"widgetWidths", QJsonObject{{"nowPlaying", 100}, {"worldClock", 0}, {"clock", 50}},
         [](const DockSettings& s) {
             EXPECT_EQ(s.widgetWidths.value(QStringLiteral("nowPlaying")), 6);
             EXPECT_EQ(s.widgetWidths.value(QStringLiteral("worldClock")), 1);
             // Never used for a kind that cannot be resized, and left as it is.
             EXPECT_EQ(s.widgetWidths.value(QStringLiteral("clock")), 50);
         },
         "widgetWidths.nowPlaying 100 → 6"},
        {"widgetHeights", QJsonObject{{"nextEvent", -3}},
         [](const DockSettings& s) { EXPECT_EQ(s.widgetHeights.value(QStringLiteral("nextEvent")), 0.8); },
         "widgetHeights.nextEvent -3 → 0.8"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        for (const QString& key : defaults().domain(platform::Defaults::appDomain).keys())
            defaults().remove(key);
        QJsonObject settings = DockSettings().toJson();
        // Overrides one key of otherwise default settings, so each row causes exactly one change.
        settings.insert(QLatin1String(row.key), row.stored);
        storeJson(DockStore::settingsKey, settings);

        test::LogCapture log;
        const auto store = makeStore();
        row.check(store->settings());
        ASSERT_EQ(log.warnings().size(), 1) << log.warnings().join(u'\n').toStdString();
        EXPECT_TRUE(
            log.warnings().constFirst().contains(QStringLiteral("settings: ") + QString::fromUtf8(row.said)))
            << log.warnings().constFirst().toStdString();
        // What is saved is what is used, so the next start has nothing to say.
        log.clear();
        const auto again = makeStore();
        EXPECT_EQ(again->settings(), store->settings());
        EXPECT_TRUE(log.warnings().isEmpty()) << log.warnings().join(u'\n').toStdString();
    }
}

TEST_F(DockStoreTest, ItemsThemesAndProfilesAreClampedLikeTheSettings)
{
    DockItem wide = DockItem::make(DockItem::Kind::widget(WidgetKind::clock));
    wide.widthScale = 9;
    wide.heightScale = 0.01;
    // A width of 1e5 is above the spacer maximum of 160. The 30-point spacer is already in range.
    const DockItem spacer = DockItem::make(DockItem::Kind::spacer(1e5));
    const DockItem fine = DockItem::make(DockItem::Kind::spacer(30));
    storeJson(DockStore::itemsKey, DockItem::listToJson({wide, spacer, fine}));
    DockTheme theme;
    theme.id = QUuid::createUuid();
    theme.name = QStringLiteral("Huge");
    theme.iconSize = 0;
    // Both numbers are out of range, so both are changed: iconSize 0 becomes 28 and
    // magnificationScale 1e6 becomes 2.5.
    theme.magnificationScale = 1e6;
    storeJson(DockStore::themesKey, QJsonArray{theme.toJson()});
    DockProfile profile{QUuid::createUuid(), "Work", "briefcase", {wide}, DockSettings(), {}};
    profile.settings.iconSize = 2000;
    storeJson(DockStore::profilesKey, QJsonArray{profile.toJson()});
    DockSettings settings;
    settings.iconSize = 2000;
    settings.magnificationScale = 1e6;
    storeJson(DockStore::settingsKey, settings.toJson());

    test::LogCapture log;
    const auto store = makeStore();
    ASSERT_EQ(store->items().size(), 3);
    EXPECT_EQ(store->items()[0].widthScale, 2.5);
    EXPECT_EQ(store->items()[0].heightScale, 0.5);
    EXPECT_EQ(store->items()[1].kind, DockItem::Kind::spacer(160));
    EXPECT_EQ(store->items()[2], fine);
    ASSERT_EQ(store->savedThemes().size(), 1);
    EXPECT_EQ(store->savedThemes()[0].iconSize, 28);
    EXPECT_EQ(store->savedThemes()[0].magnificationScale, 2.5);
    ASSERT_EQ(store->profiles().size(), 1);
    EXPECT_EQ(store->profiles()[0].settings.iconSize, 96);
    EXPECT_EQ(store->profiles()[0].items[0].widthScale, 2.5);

    // All the changes, across every kind of record, are reported in a single warning.
    ASSERT_EQ(log.warnings().size(), 1) << log.warnings().join(u'\n').toStdString();
    const QString warning = log.warnings().constFirst();
    // Each record is named once, before all of its changes.
    for (const char* said :
         {"item 1: widthScale 9 → 2.5, heightScale 0.01 → 0.5; item 2: spacer width 100000 → 160",
          "settings: iconSize 2000 → 96, magnificationScale 1e+06 → 2.5;",
          "theme 1 (\"Huge\"): iconSize 0 → 28, magnificationScale 1e+06 → 2.5;",
          "profile 1 (\"Work\") settings: iconSize 2000 → 96; "
          "profile 1 (\"Work\") item 1: widthScale 9 → 2.5, heightScale 0.01 → 0.5."})
        EXPECT_TRUE(warning.contains(QString::fromUtf8(said))) << said << "\n" << warning.toStdString();
    // Item numbers start at 1. "item 1:" appears twice, once for the dock's own items and once for
    // profile 1's.
    EXPECT_EQ(warning.count(QStringLiteral("item 1:")), 2) << warning.toStdString();
}

// A file with thousands of numbers out of range is still said in one line that can be read: the
// first 20 changes are named, the rest counted.
TEST_F(DockStoreTest, ManyClampedNumbersAreSaidInOneShortLine)
{
    QList<DockItem> spacers;
    for (int i = 0; i < 1000; ++i)
        spacers << DockItem::make(DockItem::Kind::spacer(1e5));
    storeJson(DockStore::itemsKey, DockItem::listToJson(spacers));

    test::LogCapture log;
    const auto store = makeStore();
    EXPECT_EQ(store->items().last().kind, DockItem::Kind::spacer(160));
    ASSERT_EQ(log.warnings().size(), 1) << log.warnings().join(u'\n').toStdString();
    const QString warning = log.warnings().constFirst();
    // Twenty changes are named, and the rest are counted: 1000 - 20 = 980.
    EXPECT_TRUE(warning.contains(QStringLiteral("item 20: spacer width 100000 → 160; and 980 more.")))
        << warning.toStdString();
    EXPECT_FALSE(warning.contains(QStringLiteral("item 21:")));
}

// A settings file the user cannot read (chmod 000, as an unprivileged user) is never replaced by
// the first-run dock: the dock runs with it in memory, and a later start finds the user's items.
TEST_F(DockStoreTest, AnUnreadableSettingsFileKeepsTheUsersItems)
{
    const QList<DockItem> mine{DockItem::make(DockItem::Kind::app(QStringLiteral("/apps/mine.desktop"))),
                               DockItem::make(DockItem::Kind::trash())};
    // The temporary store saves the user's items and is destroyed at once. The flush then writes
    // them to the file.
    makeStore()->setItems(mine);
    defaults().flush();
    const QString file = defaults().filePath(platform::Defaults::appDomain);
    // Removes all permissions, so reading the file fails for an ordinary user.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0), 0);

    std::optional<platform::Defaults> unreadable;
    std::unique_ptr<DockStore> store;
    {
        // Only the Defaults made inside this scope reads the file without the test's own rights.
        test::UnprivilegedFiles unprivileged(homePath());
        // Some users can read a file whatever its mode. In that case the mode is restored and the
        // test is skipped.
        if (!test::UnprivilegedFiles::cannotRead(file)) {
            ::chmod(QFile::encodeName(file).constData(), 0644);
            GTEST_SKIP() << "this user reads files whatever their permissions";
        }
        unreadable.emplace(configHome() + QStringLiteral("/orvik"));
        DockStore::Services services;
        services.defaults = &*unreadable;
        services.apps = &apps;
        services.clock = &clock;
        services.downloadsFolder = downloads;
        services.iconsFolder = dataHome() + QStringLiteral("/Orvik/Icons");
        store = std::make_unique<DockStore>(services);
    }
    // Reading the file failed, so the store runs the first-run dock in memory.
    EXPECT_TRUE(store->items().last().kind.isTrash());
    EXPECT_NE(store->items(), mine) << "the first-run dock, in memory";
    // Restores the permissions before the store changes anything, so a write back to the file
    // would now succeed.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    store->addSeparator();
    // A change followed by a flush. The test expects the file to keep the user's items anyway.
    unreadable->flush();
    store.reset();
    unreadable.reset();

    // A later start with the file readable again.
    platform::Defaults later(configHome() + QStringLiteral("/orvik"));
    EXPECT_EQ(DockItem::listFromJson(parseJson(later.data(DockStore::itemsKey)).valueOr({})).valueOr({}),
              mine);
}

// The process-wide store on the desktop's own services, in the empty home the test main sets up.
TEST(SharedDockStore, FirstStartLeavesTheFirstRunStateInTheUserConfig)
{
    DockStore& store = DockStore::shared();
    // Every call returns the same store.
    EXPECT_EQ(&store, &DockStore::shared());
    EXPECT_TRUE(store.items().last().kind.isTrash());
    ASSERT_EQ(store.profiles().size(), 1);
    EXPECT_EQ(store.activeProfileID(), store.profiles()[0].id);

    // Writes the shared Defaults out, so the file can be read back from disk.
    platform::Defaults::shared().flush();
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/orvik");
    // The shared store uses this file in the user's config folder.
    ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/orvik.cbor")));
    platform::Defaults fromDisk(folder);
    EXPECT_EQ(DockItem::listFromJson(parseJson(fromDisk.data(DockStore::itemsKey)).valueOr({})).valueOr({}),
              store.items());
    EXPECT_TRUE(fromDisk.boolValue(DockStore::halvoMigrationKey));
}

TEST(SharedDockStore, DesktopServicesInstalledAfterTheStoreAreTheOnesAsked)
{
    const DockStore::Services services = DockStore::Services::system();
    // No shared desktops are installed yet, so no id is reported.
    EXPECT_FALSE(services.desktops->currentDesktopID().has_value());
    test::FakeDesktops desktops(3);
    // The services made before this line now report the fake's desktop 3, because they ask the
    // shared desktops at the time of each call.
    platform::Desktops::setShared(&desktops);
    EXPECT_EQ(services.desktops->currentDesktopID(), 3u);
    EXPECT_TRUE(services.desktops->isAvailable());
    // Uninstalls the fake before it goes out of scope, so that later tests do not use it.
    platform::Desktops::setShared(nullptr);
}
