#pragma once

#include "model/DockItem.h"
#include "model/DockProfile.h"
#include "model/DockSettings.h"
#include "model/DockTheme.h"
#include "model/EncodedCache.h"
#include "model/DockEntry.h"
#include "model/DockThemePreset.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvik {

class AppResolver;

namespace json {
struct LeftOut;
}

namespace platform {
class Clock;
class Defaults;
class Desktops;
class FilePanels;
class FileWork;
class RandomSource;
} // namespace platform

// The one object that owns everything the dock keeps: items, settings, custom icons, the
// icon-pack folder, saved themes, profiles, the active profile and the automatic-switching
// flag. Creating it loads them from the defaults (with fallbacks, one-time migrations and the
// first-run items); after that every change of one of the eight persisted properties writes
// all eight keys again.
//
// Setter rule: setFoo(value) stores the value, emits fooChanged() only when it differs from
// the current one, and saves in either case. mutateFoo(change) changes the value in place and
// always emits and saves. Nothing is saved while isLoading() is true.
class DockStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<DockItem> items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(DockSettings settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(QMap<QString, QString> customIcons READ customIcons WRITE setCustomIcons NOTIFY customIconsChanged)
    Q_PROPERTY(std::optional<QString> iconPackPath READ iconPackPath WRITE setIconPackPath NOTIFY iconPackPathChanged)
    Q_PROPERTY(QList<DockTheme> savedThemes READ savedThemes WRITE setSavedThemes NOTIFY savedThemesChanged)
    Q_PROPERTY(QList<DockProfile> profiles READ profiles WRITE setProfiles NOTIFY profilesChanged)
    Q_PROPERTY(std::optional<QUuid> activeProfileID READ activeProfileID WRITE setActiveProfileID NOTIFY
                   activeProfileIDChanged)
    Q_PROPERTY(bool autoSwitchProfilesBySpace READ autoSwitchProfilesBySpace WRITE setAutoSwitchProfilesBySpace
                   NOTIFY autoSwitchProfilesBySpaceChanged)
    Q_PROPERTY(bool isLoading READ isLoading WRITE setLoading NOTIFY isLoadingChanged)

public:
    // Everything the store reaches outside itself; tests hand in fakes.
    struct Services {
        platform::Defaults* defaults = nullptr;
        AppResolver* apps = nullptr;
        platform::Clock* clock = nullptr;
        platform::RandomSource* random = nullptr;
        platform::Desktops* desktops = nullptr;
        platform::FilePanels* filePanels = nullptr;
        // Reads and writes the theme files the user chooses; unset, FileWork::shared().
        platform::FileWork* files = nullptr;
        // The user's Downloads folder for the first-run dock; empty when there is none.
        QString downloadsFolder;
        // Where copies of custom icon images are kept.
        QString iconsFolder;

        // The desktop's own services (shared defaults, catalog, clock, ...).
        static Services system();
    };

    // Defaults keys, in the order in which they are written.
    static inline const QString itemsKey = QStringLiteral("dock.items.v1");
    static inline const QString settingsKey = QStringLiteral("dock.settings.v1");
    static inline const QString customIconsKey = QStringLiteral("dock.customIcons.v1");
    static inline const QString iconPackKey = QStringLiteral("dock.iconPack.v1");
    static inline const QString themesKey = QStringLiteral("dock.themes.v1");
    static inline const QString profilesKey = QStringLiteral("dock.profiles.v1");
    static inline const QString activeProfileKey = QStringLiteral("dock.activeProfile.v1");
    static inline const QString autoSwitchProfilesKey = QStringLiteral("dock.autoSwitchProfiles.v1");
    // One-time migration flags.
    static inline const QString followMouseMigrationKey = QStringLiteral("migration.followMouse");
    static inline const QString halvoMigrationKey = QStringLiteral("migration.fromHalvo");
    // The earlier application's defaults domain, copied once at the very first start.
    static inline const QString halvoDomain = QStringLiteral("com.Quistandel.Halvo");
    // A stored value that could not be read is kept under "<key>" + this before its fallback is
    // saved over it (the latest such value only).
    static inline const QString unreadableSuffix = QStringLiteral(".unreadable");

    // The process-wide store, created (and loaded) on first use and never destroyed.
    static DockStore& shared();

    // Creates the store and loads everything from `services.defaults`.
    explicit DockStore(Services services, QObject* parent = nullptr);
    ~DockStore() override;

    // --- Persisted properties -------------------------------------------------------------
    const QList<DockItem>& items() const { return m_items; }
    void setItems(QList<DockItem> items);
    void mutateItems(const std::function<void(QList<DockItem>&)>& change);

    const DockSettings& settings() const { return m_settings; }
    void setSettings(DockSettings settings);
    void mutateSettings(const std::function<void(DockSettings&)>& change);

    // App path to the path of the chosen image's copy.
    const QMap<QString, QString>& customIcons() const { return m_customIcons; }
    void setCustomIcons(QMap<QString, QString> customIcons);
    void mutateCustomIcons(const std::function<void(QMap<QString, QString>&)>& change);

    const std::optional<QString>& iconPackPath() const { return m_iconPackPath; }
    void setIconPackPath(std::optional<QString> path);

    const QList<DockTheme>& savedThemes() const { return m_savedThemes; }
    void setSavedThemes(QList<DockTheme> themes);
    void mutateSavedThemes(const std::function<void(QList<DockTheme>&)>& change);

    const QList<DockProfile>& profiles() const { return m_profiles; }
    void setProfiles(QList<DockProfile> profiles);
    void mutateProfiles(const std::function<void(QList<DockProfile>&)>& change);

    const std::optional<QUuid>& activeProfileID() const { return m_activeProfileID; }
    void setActiveProfileID(std::optional<QUuid> id);

    bool autoSwitchProfilesBySpace() const { return m_autoSwitchProfilesBySpace; }
    void setAutoSwitchProfilesBySpace(bool on);

    // True while the store is being created; assigning it never saves.
    bool isLoading() const { return m_isLoading; }
    void setLoading(bool loading);

    // --- Persistence ----------------------------------------------------------------------
    // Writes all eight keys (nothing while loading). A value that cannot be encoded leaves its
    // key as it was.
    void save();

    // The first-run items: the desktop's file manager, web browser, text editor, music player
    // and settings app (those found), a separator, clock, calendar and battery widgets, a
    // separator, the Downloads folder and the Trash; each with a fresh id.
    QList<DockItem> defaultItems() const;

    // The stored settings object merged over the defaults and read; none when it can't be read.
    static std::optional<DockSettings> mergeStoredSettings(const QJsonObject& stored);

    // --- Hooks the application fills in ---------------------------------------------------
    // Called after every assignment of the custom icons or the icon-pack folder (also of an
    // equal value), so that the dock's icon caches look every icon up again.
    void setIconCachesInvalidator(std::function<void()> invalidate);
    // Sounds the alert when an operation cannot be done (a custom icon that can't be copied).
    void setBeep(std::function<void()> beep);
    // Sounds that alert for a refusal made on the store's behalf (a dropped launcher that may
    // not be pinned).
    void beep();

    const Services& services() const { return m_services; }

    // ===== Item operations and the tile list (DockStoreItems.cpp) ==========================
    // Ids and texts are taken by value: callers often pass a field of the store's own lists,
    // which the operation then changes.
    // The tiles to draw for the items and the running apps' paths (see dockEntries()).
    QList<DockEntry> entries(const QStringList& runningPaths) const;
    // Pins the apps among `urls` that are not pinned yet; at `index` when given and not past
    // the end, else after the last app, else at the end. Paths are taken in the form that wins
    // by XDG precedence.
    void addApps(const QList<QUrl>& urls, std::optional<qsizetype> index = std::nullopt);
    // Adds the folders (URLs with the directory mark) that are not in the dock yet, in front of
    // the first Trash.
    void addFolders(const QList<QUrl>& urls);
    // Remove every item with the id / every app item with the path; save even when none matched.
    void removeItem(QUuid id);
    void removeApp(QString path);
    // Takes the item out (one change) and puts it back at `index`, clamped (a second change).
    void moveItem(QUuid id, qsizetype index);
    // Moves the items at `offsets` in front of the item that stood at `destination` (list-move
    // semantics); one change.
    void moveItems(const QSet<qsizetype>& offsets, qsizetype destination);
    std::optional<DockItem> item(QUuid id) const;
    // Sets both scales (two changes); a scale within 0.01 of 1 is stored as none.
    void setItemSize(QUuid id, std::optional<double> widthScale, std::optional<double> heightScale);
    // Changes a spacer's width; other kinds of item are left alone.
    void setSpacerWidth(QUuid id, double width);
    void setFolderSort(QUuid id, StackSort sort);
    // Appends an item; a spacer without a width is 0.6 icon sizes wide; a second Trash is never
    // added.
    void addSpacer(std::optional<double> width = std::nullopt);
    void addSeparator();
    void addTrash();
    void addWidget(WidgetKind kind);
    bool hasTrash() const;
    bool hasWidget(WidgetKind kind) const;
    // What a caller may require of a custom icon's bytes before they are copied (that the dock
    // draws them), given the image's path; asked on a worker.
    using CustomIconCheck = std::function<bool(const QString& path, const QByteArray& bytes)>;
    // Reads the image whole through FileWork (it may lie on a mount that stops answering) and, once
    // `check` (when given) has passed it, writes it whole into iconsDirectory() as
    // "<UUID>.<extension>" and maps `key` to the copy. Beeps and changes nothing when the image is
    // not read within customIconReadMs or is larger than largestCustomIcon, when `check` refuses
    // it, or when the copy fails. A later choice for the key, or its removal, wins over a choice
    // still being read or copied.
    void setCustomIcon(QString key, const QUrl& image, CustomIconCheck check = {});
    static constexpr int customIconReadMs = 5000;
    static constexpr qint64 largestCustomIcon = 32 * 1024 * 1024;
    void removeCustomIcon(QString key);
    // The folder of custom icon copies, created when missing.
    QString iconsDirectory() const;
    // How dropped app paths are made canonical; by default the path that wins for the app's
    // desktop id (platform::AppCatalog::winningPath).
    void setAppPathNormalizer(std::function<QString(const QString&)> normalize);
    QString normalizedAppPath(const QString& path) const;

    // ===== Import of the system dock's layout (DockStoreImport.cpp) =========================
    // Replaces the items with the layout kept in the "com.apple.dock" defaults domain: the file
    // manager, its apps and spacers, the current widgets, its folders, the Trash (one change).
    // When that domain holds no app, spacer or folder, the desktop's favourite apps take its
    // place. With neither, nothing changes and the answer is false.
    bool importFromSystemDock();
    static std::optional<QUrl> dockTileURL(const QVariant& tile);

    // ===== Profiles and desktops (DockStoreProfiles.cpp) ====================================
    std::optional<DockProfile> activeProfile() const;
    // Keeps the current items and settings in the profile being left, then takes the profile's
    // items and settings (keeping the current hideSystemDock). When the active id names no
    // profile, the current dock is first kept as a new profile "Recovered".
    void activateProfile(QUuid id);
    void syncActiveProfile();
    void createProfile(const QString& name, const QString& symbol, bool copyCurrentItems);
    void deleteProfile(QUuid id);
    void renameProfile(QUuid id, QString name);
    void setProfileSymbol(QUuid id, QString symbol);
    // Links the active desktop to that profile only.
    void assignCurrentSpace(QUuid profileID);
    void clearSpaces(QUuid profileID);
    // Activates the profile linked to the desktop, when automatic switching is on.
    void switchProfile(std::uint64_t desktopID);
    // The active desktop's id (1 for the first desktop); none when it can't be had.
    std::optional<std::uint64_t> currentSpaceID() const;
    std::uint64_t currentSpaceIDOrZero() const { return currentSpaceID().value_or(0); }
    // Whether desktop ids can be had in this session at all.
    bool spacesAvailable() const;
    static inline const QString recoveredProfileName = QStringLiteral("Recovered");

    // ===== Themes and theme files (DockStoreThemes.cpp) =====================================
    void saveCurrentAsTheme(const QString& name);
    void deleteTheme(QUuid id);
    // Asks where to save and writes the theme file through FileWork (the place chosen may lie on a
    // mount that stops answering); a cancel or a failed write changes nothing.
    void exportTheme(const DockTheme& theme);
    // Asks for theme files and adds each readable one as a new saved theme with a new id, in the
    // order chosen, once FileWork has read them all; a file not read within themeReadMs is not
    // added.
    void importThemes();
    static constexpr int themeReadMs = 10000;
    // Convenience for the themes page: change the settings in place (one change each).
    void applyThemePreset(DockThemePreset preset);
    void applySavedTheme(const DockTheme& theme);
    void randomizeLook();

signals:
    void itemsChanged();
    void settingsChanged();
    void customIconsChanged();
    void iconPackPathChanged();
    void savedThemesChanged();
    void profilesChanged();
    void activeProfileIDChanged();
    void autoSwitchProfilesBySpaceChanged();
    void isLoadingChanged();

private:
    // --- Loading (DockStore.cpp) ----------------------------------------------------------
    void load();
    void migrateFromEarlierApp();
    void keepUnreadable(const QString& key);
    // Keeps the stored value aside and says once why it cannot be read and what is used instead.
    void reportUnreadable(const QString& key, const QString& what, const QString& reason,
                          const QString& instead);
    // When elements of a stored list were left out (unreadable, or beyond the most a list is read
    // with), keeps the list aside and says once how many, and why.
    void reportLeftOut(const QString& key, const QString& what, const json::LeftOut& leftOut);

    void invalidateIconCaches();

    // Assigns `value` to `member` by the setter rule: emit `changed` only when the value
    // differs, then save.
    template <typename T>
    void assign(T& member, T value, void (DockStore::*changed)());

    Services m_services;
    std::function<void()> m_invalidateIconCaches;
    std::function<void()> m_beep;

    QList<DockItem> m_items;
    DockSettings m_settings;
    QMap<QString, QString> m_customIcons;
    std::optional<QString> m_iconPackPath;
    QList<DockTheme> m_savedThemes;
    QList<DockProfile> m_profiles;
    std::optional<QUuid> m_activeProfileID;
    bool m_autoSwitchProfilesBySpace = false;
    bool m_isLoading = false;

    // The last bytes saved of the four JSON values (DockStore.cpp).
    EncodedCache<QList<DockItem>> m_encodedItems;
    EncodedCache<DockSettings> m_encodedSettings;
    EncodedCache<QList<DockTheme>> m_encodedThemes;
    EncodedCache<QList<DockProfile>> m_encodedProfiles;

    // The way to the files the user chooses (custom icons, theme files).
    platform::FileWork& files() const;

    // ===== Item operations (DockStoreItems.cpp) and profiles (DockStoreProfiles.cpp) ========
    void recoverDanglingActiveProfile();
    // Writes the bytes of a chosen custom icon into the icons folder and maps `key` to the copy,
    // unless `choice` is no longer the latest for `key`.
    void copyCustomIcon(const QString& key, const QString& source, const QByteArray& bytes, quint64 choice);
    bool isLatestCustomIconChoice(const QString& key, quint64 choice) const;
    // The choice for `key` has ended: the copy mapped, or (beeping) not.
    void endCustomIconChoice(const QString& key, bool copied);
    std::function<QString(const QString&)> m_normalizeAppPath;
    // The latest choice of a custom icon for each key still being read or copied, or removed.
    QHash<QString, quint64> m_customIconChoices;
    quint64 m_nextCustomIconChoice = 0;
};

} // namespace orvik
