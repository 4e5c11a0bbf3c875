/*
 * Holds the dock's whole state: items, settings, custom icons, icon-pack folder, saved themes,
 * profiles, the active profile and the flag for switching profiles by desktop. It loads this once
 * from the defaults store during construction and writes it back after each change. Every setter
 * goes through assign, which emits the matching signal only when the value differs but saves
 * either way. The mutate functions always emit and save. load runs with m_isLoading set, so the
 * saves triggered by its migrations are skipped until the single save at its end. Stored values
 * that cannot be read fall back one by one, are renamed aside under the unreadable suffix and
 * logged, while readable numbers are clamped into their ranges and logged together.
 */
#include "model/DockStore.h"

#include "model/AppResolver.h"
#include "model/JsonCodec.h"
#include "model/JsonReader.h"
#include "model/SettingsRanges.h"
#include "model/UuidText.h"
#include "platform/Clock.h"
#include "platform/Desktops.h"
#include "platform/FilePanels.h"
#include "platform/LogCategories.h"
#include "platform/RandomSource.h"
#include "platform/files/Defaults.h"
#include "platform/folders/FileWork.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QVariant>

#include <algorithm>
#include <utility>

namespace orvik {

namespace {

// What a first start puts into the dock, in order: the file manager, the web browser, the
// text editor and the music player the desktop uses by default...
const char* const firstRunTypes[] = {"inode/directory", "x-scheme-handler/https", "text/plain", "audio/mpeg"};
// ...and the desktop's settings app, the first of these that is installed.
const char* const settingsAppIds[] = {"org.gnome.Settings.desktop", "gnome-control-center.desktop",
                                      "systemsettings.desktop", "xfce-settings-manager.desktop"};

// Keys of the earlier application's domain that belong to the system, not to the app.
bool isSystemKey(const QString& key) {
    // A key is kept out of the migration when it starts with one of these three prefixes. Every
    // other key of the earlier domain is copied.
    return key.startsWith(QLatin1String("NS")) || key.startsWith(QLatin1String("Apple")) ||
           key.startsWith(QLatin1String("com.apple"));
}

// The JSON held by a data value, or why there is none.
Decoded<QJsonValue> storedJson(const QVariant& value)
{
    // Only raw data values are parsed as JSON. Any other variant type, such as a string stored
    // under the items key, fails with its meta-type name in the message.
    if (value.typeId() != QMetaType::QByteArray)
        return Decoded<QJsonValue>::failure(
            QStringLiteral("Expected data but found a value of type %1 instead.")
                .arg(QString::fromLatin1(value.metaType().name())));
    return parseJson(value.toByteArray());
}

// The stored items' JSON as storedJson() gives it, with no more than a dock shows parsed; those
// beyond are noted in `leftOut`, unread.
Decoded<QJsonValue> storedItemsJson(const QVariant& value, json::LeftOut& leftOut)
{
    // When jsonArrayHead can cut the array down to its first mostInADock elements, only those
    // bytes are parsed, and the count of elements past that limit goes to passOver unread.
    // Otherwise the whole value goes through storedJson, which also rejects values that are not
    // data.
    if (value.typeId() == QMetaType::QByteArray) {
        if (const auto head = jsonArrayHead(value.toByteArray(), DockItem::mostInADock)) {
            leftOut.passOver(head->elements - DockItem::mostInADock);
            return parseJson(head->bytes);
        }
    }
    return storedJson(value);
}

// Stored numbers brought into their ranges, each with the record it belongs to.
struct ClampedNumbers {
    QList<std::pair<QString, QString>> changes; // (record, "iconSize 2000 → 96")

    // Clamps `record`, named `name` in the message.
    template <typename T> void clamp(T& record, const QString& name)
    {
        // SettingsRanges::clamp adjusts the record in place and adds one note per changed number.
        // Each note is paired with the record's name so that text() can group the notes under that
        // name.
        QStringList notes;
        SettingsRanges::clamp(record, notes);
        for (const QString& note : std::as_const(notes))
            changes.append({name, note});
    }

    // "settings: iconSize 2000 → 96, padding -1 → 2; item 3: widthScale 9 → 2.5": each record
    // named once. A file that holds thousands of them is said in a line that can still be read:
    // the first `mostNamed` changes are named, the rest counted.
    QString text() const
    {
        constexpr qsizetype mostNamed = 20;
        QString named;
        // Worked example: the changes (settings, a), (settings, b), (item 3, c) give "settings: a,
        // b; item 3: c", because a note joins the previous one with a comma only when the record
        // name repeats. With 25 changes, the first 20 are written and "; and 5 more" is appended.
        for (qsizetype i = 0; i < std::min(changes.size(), mostNamed); ++i) {
            const auto& [record, note] = changes[i];
            if (i > 0 && record == changes[i - 1].first)
                named += QStringLiteral(", ") + note;
            else
                named += (i > 0 ? QStringLiteral("; ") : QString()) + record + QStringLiteral(": ") + note;
        }
        if (changes.size() > mostNamed)
            named += QStringLiteral("; and %1 more").arg(changes.size() - mostNamed);
        return named;
    }
};

// "profile 2 ("Work")": a record of a list, as a message names it.
QString recordName(const char* kind, qsizetype index, const QString& name)
{
    // The index is zero-based and shown counting from 1. recordName("theme", 0, "Dark") gives:
    // theme 1 ("Dark").
    return QStringLiteral("%1 %2 (\"%3\")").arg(QLatin1String(kind)).arg(index + 1).arg(name);
}

} // namespace

// Fills each service with its process-wide instance and takes the folders from QStandardPaths.
// files is not set here, and files() uses FileWork::shared() whenever it is null.
DockStore::Services DockStore::Services::system() {
    Services services;
    services.defaults = &platform::Defaults::shared();
    services.apps = &AppResolver::system();
    services.clock = &platform::Clock::system();
    services.random = &platform::RandomSource::system();
    services.desktops = &platform::Desktops::shared();
    services.filePanels = &platform::FilePanels::shared();
    services.downloadsFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    services.iconsFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Orvik/Icons");
    return services;
}

DockStore& DockStore::shared() {
    // Lives for the whole process; the defaults flush themselves when the application quits.
    static DockStore* store = new DockStore(Services::system());
    return *store;
}

DockStore::DockStore(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services)) {
    // save, load and defaultItems dereference defaults and apps without checking them, so both
    // must be set. load runs before the constructor returns, so the store is already filled when
    // any caller first sees it.
    Q_ASSERT(m_services.defaults && m_services.apps);
    load();
}

DockStore::~DockStore() = default;

// --- Setter rule -------------------------------------------------------------------------

template <typename T> void DockStore::assign(T& member, T value, void (DockStore::*changed)()) {
    // The comparison happens before the new value is moved in. The signal fires only when the
    // value differed, but save runs every time.
    const bool differs = !(member == value);
    member = std::move(value);
    if (differs)
        emit(this->*changed)();
    save();
}

void DockStore::setItems(QList<DockItem> items) {
    assign(m_items, std::move(items), &DockStore::itemsChanged);
}

// The callback edits the list in place, and there is no earlier copy to compare against. So the
// signal is emitted and the store saved every time, even when the callback changed nothing.
void DockStore::mutateItems(const std::function<void(QList<DockItem>&)>& change) {
    change(m_items);
    emit itemsChanged();
    save();
}

void DockStore::setSettings(DockSettings settings) {
    assign(m_settings, std::move(settings), &DockStore::settingsChanged);
}

void DockStore::mutateSettings(const std::function<void(DockSettings&)>& change) {
    change(m_settings);
    emit settingsChanged();
    save();
}

void DockStore::setCustomIcons(QMap<QString, QString> customIcons) {
    assign(m_customIcons, std::move(customIcons), &DockStore::customIconsChanged);
    // The icon caches are cleared after the save, whether or not the map actually changed.
    invalidateIconCaches();
}

void DockStore::mutateCustomIcons(const std::function<void(QMap<QString, QString>&)>& change) {
    change(m_customIcons);
    emit customIconsChanged();
    save();
    invalidateIconCaches();
}

void DockStore::setIconPackPath(std::optional<QString> path) {
    assign(m_iconPackPath, std::move(path), &DockStore::iconPackPathChanged);
    invalidateIconCaches();
}

void DockStore::setSavedThemes(QList<DockTheme> themes) {
    assign(m_savedThemes, std::move(themes), &DockStore::savedThemesChanged);
}

void DockStore::mutateSavedThemes(const std::function<void(QList<DockTheme>&)>& change) {
    change(m_savedThemes);
    emit savedThemesChanged();
    save();
}

void DockStore::setProfiles(QList<DockProfile> profiles) {
    assign(m_profiles, std::move(profiles), &DockStore::profilesChanged);
}

void DockStore::mutateProfiles(const std::function<void(QList<DockProfile>&)>& change) {
    change(m_profiles);
    emit profilesChanged();
    save();
}

void DockStore::setActiveProfileID(std::optional<QUuid> id) {
    assign(m_activeProfileID, std::move(id), &DockStore::activeProfileIDChanged);
}

void DockStore::setAutoSwitchProfilesBySpace(bool on) {
    assign(m_autoSwitchProfilesBySpace, on, &DockStore::autoSwitchProfilesBySpaceChanged);
}

// Emits only on a real change. load calls this with false just before its closing save, which
// would otherwise return at once.
void DockStore::setLoading(bool loading) {
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

// --- Hooks -------------------------------------------------------------------------------

void DockStore::setIconCachesInvalidator(std::function<void()> invalidate) {
    m_invalidateIconCaches = std::move(invalidate);
}

void DockStore::setBeep(std::function<void()> beep) {
    m_beep = std::move(beep);
}

// Both hooks are optional. With none installed, invalidating the icon caches or beeping does
// nothing.
void DockStore::invalidateIconCaches() {
    if (m_invalidateIconCaches)
        m_invalidateIconCaches();
}

void DockStore::beep() {
    if (m_beep)
        m_beep();
}

platform::FileWork& DockStore::files() const {
    return m_services.files ? *m_services.files : platform::FileWork::shared();
}

// --- Saving ------------------------------------------------------------------------------

void DockStore::save() {
    // Returns at once during load, so the mutate calls made by the migrations do not write a
    // half-loaded state. load saves once at its end instead.
    if (m_isLoading)
        return;
    platform::Defaults& defaults = *m_services.defaults;

    // A key is written only when the encoded-list cache gives bytes back. When it gives none, the
    // key is left as it is.
    if (const auto& bytes = m_encodedItems.bytes(m_items, DockItem::listToJson))
        defaults.set(itemsKey, *bytes);
    if (const auto& bytes =
            m_encodedSettings.bytes(m_settings, [](const DockSettings& s) { return s.toJson(); }))
        defaults.set(settingsKey, *bytes);

    // Custom icons are written as a plain map of strings, not as JSON data. This is the form load
    // accepts back: a map whose values are all strings.
    QVariantMap icons;
    for (auto it = m_customIcons.begin(); it != m_customIcons.end(); ++it)
        icons.insert(it.key(), it.value());
    defaults.set(customIconsKey, icons);

    // An empty optional removes the key, so a cleared icon pack or active profile does not come
    // back on the next load.
    if (m_iconPackPath)
        defaults.set(iconPackKey, *m_iconPackPath);
    else
        defaults.remove(iconPackKey);

    if (const auto& bytes = m_encodedThemes.bytes(m_savedThemes, DockTheme::listToJson))
        defaults.set(themesKey, *bytes);
    if (const auto& bytes = m_encodedProfiles.bytes(m_profiles, DockProfile::listToJson))
        defaults.set(profilesKey, *bytes);

    if (m_activeProfileID)
        defaults.set(activeProfileKey, uuidText(*m_activeProfileID));
    else
        defaults.remove(activeProfileKey);

    defaults.set(autoSwitchProfilesKey, m_autoSwitchProfilesBySpace);
}

// --- Loading -----------------------------------------------------------------------------

std::optional<DockSettings> DockStore::mergeStoredSettings(const QJsonObject& stored) {
    return DockSettings::fromJsonMergedOverDefaults(stored).toOptional();
}

void DockStore::keepUnreadable(const QString& key) {
    // What is used instead is about to be saved in place of the stored value; keep the value, so
    // that a later version (or the user) can still read what a newer version wrote.
    m_services.defaults->rename(key, key + unreadableSuffix);
}

// Renames the stored value aside first, then logs what could not be read, why, and what is used in
// its place.
void DockStore::reportUnreadable(const QString& key, const QString& what, const QString& reason,
                                 const QString& instead)
{
    keepUnreadable(key);
    qCWarning(lcStore).noquote() << QStringLiteral("The stored %1 cannot be read (%2): %3 used instead; the "
                                                   "stored value is kept under \"%4\".")
                                        .arg(what, reason, instead, key + unreadableSuffix);
}

// Handles two independent cases, each of which sets the value aside and logs a line. The first
// covers elements dropped because they could not be read. The second covers elements beyond
// mostInADock that were never parsed. When neither applies, nothing is renamed or logged.
void DockStore::reportLeftOut(const QString& key, const QString& what, const json::LeftOut& leftOut)
{
    if (leftOut.any()) {
        keepUnreadable(key);
        qCWarning(lcStore).noquote() << QStringLiteral(
                                            "Left out %1 of %2 stored %3 that cannot be read (the first: "
                                            "%4); the stored value is kept under \"%5\".")
                                            .arg(leftOut.count)
                                            .arg(leftOut.total)
                                            .arg(what, leftOut.firstReason(), key + unreadableSuffix);
    }
    if (leftOut.anyBeyond()) {
        keepUnreadable(key);
        qCWarning(lcStore).noquote() << QStringLiteral(
                                            "Left out %1 of %2 stored %3: a dock shows at most %4, as many "
                                            "as a screen edge can hold; the stored value is kept under "
                                            "\"%5\".")
                                            .arg(leftOut.beyond)
                                            .arg(leftOut.total)
                                            .arg(what)
                                            .arg(DockItem::mostInADock)
                                            .arg(key + unreadableSuffix);
    }
}

// Runs at most once, because the flag is set even when nothing was copied. Keys are copied only
// when this app has no items key yet and the earlier domain exists, so a store that already has
// items is left as it is.
void DockStore::migrateFromEarlierApp() {
    platform::Defaults& defaults = *m_services.defaults;
    if (defaults.boolValue(halvoMigrationKey))
        return;
    if (!defaults.contains(itemsKey) && defaults.domainExists(halvoDomain)) {
        const QVariantMap earlier = defaults.domain(halvoDomain);
        for (auto it = earlier.begin(); it != earlier.end(); ++it) {
            if (!isSystemKey(it.key()))
                defaults.set(it.key(), it.value());
        }
    }
    defaults.set(halvoMigrationKey, true);
}

void DockStore::load() {
    // The optional fields are reset first, because the lookups below set them only when a value of
    // the right type is stored.
    m_iconPackPath.reset();
    m_activeProfileID.reset();
    m_isLoading = true;

    migrateFromEarlierApp();
    platform::Defaults& defaults = *m_services.defaults;

    // Each value falls back on its own, and lists keep every element that can be read; a value
    // not used as stored is kept aside and said once. Numbers are clamped to their ranges.
    ClampedNumbers clamped;

    const QVariant storedItems = defaults.object(itemsKey);
    bool itemsRead = false;
    // Items have three outcomes. If the stored list is unreadable as a whole, it is reported and
    // the first-run items are used. If it is readable with drops, the readable items are kept and
    // the drops reported. If nothing is stored, the first-run items are used. Each kept item is
    // clamped under the name "item N", counting from 1.
    if (storedItems.isValid()) {
        json::LeftOut leftOut;
        const Decoded<QJsonValue> json = storedItemsJson(storedItems, leftOut);
        auto items =
            json ? DockItem::readableListFromJson(*json, leftOut) : json.failureAs<QList<DockItem>>();
        if (!items) {
            reportUnreadable(itemsKey, QStringLiteral("dock items"), json::errorText(items.decodeError()),
                             QStringLiteral("the first-run items are"));
        } else {
            reportLeftOut(itemsKey, QStringLiteral("dock items"), leftOut);
            // A list of which nothing could be read gives the first-run dock, not an empty one.
            itemsRead = !items->isEmpty() || !leftOut.any();
            m_items = std::move(items).value();
            for (qsizetype i = 0; i < m_items.size(); ++i)
                clamped.clamp(m_items[i], QStringLiteral("item %1").arg(i + 1));
        }
    }
    if (!itemsRead)
        m_items = defaultItems();

    const QVariant storedSettings = defaults.object(settingsKey);
    // Starts from the defaults, so an unreadable stored value leaves them in place.
    m_settings = DockSettings();
    if (storedSettings.isValid()) {
        const Decoded<QJsonValue> json = storedJson(storedSettings);
        const Decoded<DockSettings> settings =
            json ? DockSettings::fromJsonMergedOverDefaults(*json) : json.failureAs<DockSettings>();
        if (settings) {
            m_settings = settings.value();
            clamped.clamp(m_settings, QStringLiteral("settings"));
        } else {
            reportUnreadable(settingsKey, QStringLiteral("settings"), json::errorText(settings.decodeError()),
                             QStringLiteral("the default settings are"));
        }
    }

    const QVariant storedIcons = defaults.object(customIconsKey);
    m_customIcons.clear();
    // The whole map is dropped as soon as one value is not a string; the entries read before it
    // are not kept.
    if (storedIcons.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = storedIcons.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it.value().typeId() != QMetaType::QString) {
                m_customIcons.clear();
                reportUnreadable(customIconsKey, QStringLiteral("custom icons"),
                                 QStringLiteral("the icon of %1 is no path").arg(it.key()),
                                 QStringLiteral("no custom icons are"));
                break;
            }
            m_customIcons.insert(it.key(), it.value().toString());
        }
    } else if (storedIcons.isValid()) {
        reportUnreadable(customIconsKey, QStringLiteral("custom icons"),
                         QStringLiteral("they are no dictionary"), QStringLiteral("no custom icons are"));
    }

    const QVariant storedIconPack = defaults.object(iconPackKey);
    if (storedIconPack.typeId() == QMetaType::QString)
        m_iconPackPath = storedIconPack.toString();
    else if (storedIconPack.isValid())
        reportUnreadable(iconPackKey, QStringLiteral("icon-pack folder"), QStringLiteral("it is no path"),
                         QStringLiteral("no icon pack is"));

    const QVariant storedThemes = defaults.object(themesKey);
    m_savedThemes.clear();
    if (storedThemes.isValid()) {
        json::LeftOut leftOut;
        const Decoded<QJsonValue> json = storedJson(storedThemes);
        auto themes =
            json ? DockTheme::readableListFromJson(*json, leftOut) : json.failureAs<QList<DockTheme>>();
        if (!themes) {
            reportUnreadable(themesKey, QStringLiteral("saved themes"), json::errorText(themes.decodeError()),
                             QStringLiteral("no saved themes are"));
        } else {
            m_savedThemes = std::move(themes).value();
            reportLeftOut(themesKey, QStringLiteral("saved themes"), leftOut);
        }
        // Clamping runs after either branch. After a failure m_savedThemes is still empty, so
        // nothing is clamped.
        for (qsizetype i = 0; i < m_savedThemes.size(); ++i)
            clamped.clamp(m_savedThemes[i], recordName("theme", i, m_savedThemes[i].name));
    }

    const QVariant storedProfiles = defaults.object(profilesKey);
    m_profiles.clear();
    if (storedProfiles.isValid()) {
        json::LeftOut leftOut;
        json::LeftOut itemsLeftOut;
        const Decoded<QJsonValue> json = storedJson(storedProfiles);
        auto profiles = json ? DockProfile::readableListFromJson(*json, leftOut, itemsLeftOut)
                             : json.failureAs<QList<DockProfile>>();
        if (!profiles) {
            reportUnreadable(profilesKey, QStringLiteral("profiles"), json::errorText(profiles.decodeError()),
                             QStringLiteral("a new profile is"));
        } else {
            m_profiles = std::move(profiles).value();
            reportLeftOut(profilesKey, QStringLiteral("profiles"), leftOut);
            reportLeftOut(profilesKey, QStringLiteral("items of profiles"), itemsLeftOut);
        }
        // Profile numbers are named with the profile, for example profile 2 ("Work") item 3, so
        // each note points at one record.
        for (qsizetype i = 0; i < m_profiles.size(); ++i) {
            DockProfile& profile = m_profiles[i];
            const QString name = recordName("profile", i, profile.name);
            clamped.clamp(profile.settings, name + QStringLiteral(" settings"));
            for (qsizetype j = 0; j < profile.items.size(); ++j)
                clamped.clamp(profile.items[j], name + QStringLiteral(" item %1").arg(j + 1));
        }
    }

    const QVariant storedActive = defaults.object(activeProfileKey);
    if (storedActive.typeId() == QMetaType::QString)
        m_activeProfileID = parseUuidText(storedActive.toString());
    // Any stored value that yields no ID is set aside. This covers a value that is not a string as
    // well as a string that parseUuidText rejects.
    if (storedActive.isValid() && !m_activeProfileID)
        reportUnreadable(activeProfileKey, QStringLiteral("active profile"), QStringLiteral("it is no UUID"),
                         QStringLiteral("no active profile is"));

    if (!clamped.changes.isEmpty())
        qCWarning(lcStore).noquote() << QStringLiteral("Stored numbers outside the ranges the settings offer "
                                                       "were brought into them: %1.")
                                            .arg(clamped.text());

    m_autoSwitchProfilesBySpace = defaults.boolValue(autoSwitchProfilesKey);

    // Now-playing tiles of an earlier version were narrower by default.
    if (m_settings.nowPlayingWidth == 3.4)
        mutateSettings([](DockSettings& s) { s.nowPlayingWidth = DockSettings().nowPlayingWidth; });

    // Profiles once got a Turkish default name.
    for (qsizetype i = 0; i < m_profiles.size(); ++i) {
        // The index is captured by value, so each lambda renames its own profile. The save that
        // mutateProfiles triggers is skipped while m_isLoading is set.
        if (m_profiles[i].name == QStringLiteral("Varsayılan"))
            mutateProfiles(
                [i](QList<DockProfile>& profiles) { profiles[i].name = QStringLiteral("Default"); });
    }

    // The dock once stayed on the primary display by default; move it to following the pointer
    // once, and leave a later choice of the primary display alone.
    if (!defaults.boolValue(followMouseMigrationKey)) {
        // The flag is written even when the mode is not primary, so every later load skips this
        // step.
        defaults.set(followMouseMigrationKey, true);
        if (m_settings.screenMode == DockScreenMode::primary)
            mutateSettings([](DockSettings& s) { s.screenMode = DockScreenMode::followMouse; });
    }

    // A store with no profiles gets one, built from the loaded items and settings, linked to no
    // desktop and made active. Both setters emit their signals, but their saves are skipped while
    // loading.
    if (m_profiles.isEmpty()) {
        DockProfile first{QUuid::createUuid(),
                          QStringLiteral("Default"),
                          QStringLiteral("dock.rectangle"),
                          m_items,
                          m_settings,
                          {}};
        const QUuid id = first.id;
        setProfiles({std::move(first)});
        setActiveProfileID(id);
    }

    // Loading ends before the single save. That save writes every value back, including each
    // fallback used in place of a value that was renamed aside.
    setLoading(false);
    save();
}

// Worked example: an app that is the default for both https and text/plain is pinned once.
// Candidates with an empty or missing path are skipped. After the apps come a separator, the
// clock, date and battery widgets, another separator, the downloads stack when that folder is
// known, and the trash. So even with no apps found, the dock starts with six or seven items.
QList<DockItem> DockStore::defaultItems() const {
    AppResolver& apps = *m_services.apps;
    QStringList candidates;
    for (const char* type : firstRunTypes)
        candidates << apps.defaultAppForType(QString::fromLatin1(type));
    // Only the first installed settings app is taken, in the order of settingsAppIds.
    for (const char* id : settingsAppIds) {
        const QString path = apps.installedApp(QString::fromLatin1(id));
        if (!path.isEmpty()) {
            candidates << path;
            break;
        }
    }

    QList<DockItem> items;
    QStringList taken;
    for (const QString& path : std::as_const(candidates)) {
        // One app may be the default for several types; it is pinned once.
        if (path.isEmpty() || taken.contains(path) || !QFileInfo::exists(path))
            continue;
        taken << path;
        items << DockItem::make(DockItem::Kind::app(path));
    }
    items << DockItem::make(DockItem::Kind::separator());
    for (const WidgetKind kind : {WidgetKind::clock, WidgetKind::date, WidgetKind::battery})
        items << DockItem::make(DockItem::Kind::widget(kind));
    items << DockItem::make(DockItem::Kind::separator());
    if (!m_services.downloadsFolder.isEmpty())
        items << DockItem::make(DockItem::Kind::folder(m_services.downloadsFolder, StackSort::dateAdded));
    items << DockItem::make(DockItem::Kind::trash());
    return items;
}

} // namespace orvik
