#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

namespace orvik::platform {

class IconThemeCache;

// Finds the file that shows a themed icon at a size, by the XDG icon theme rules: the user's
// theme, the themes it inherits, the fallback theme and hicolor, then the unthemed pixmaps
// folders; a name found nowhere is then looked for in the themes by its more generic forms
// ("a-b-c": "a-b", then "a"). The themes and folders are Qt's (QIcon::themeName(),
// themeSearchPaths(), fallbackThemeName(), fallbackSearchPaths()), so the two always agree, but
// for the theme and pixmaps folders that lie on a mount that may stop answering (or lead onto
// one), which are left out.
// Themes' index files are read and each answer found once; reload() forgets both, so installed or
// removed icons count. GUI thread only.
class IconThemeLookup {
public:
    static IconThemeLookup& shared();

    // The best file for `name` at `pixels` (the larger side), or an empty string.
    QString find(const QString& name, int pixels);
    // True when `name` has a file at some size.
    bool contains(const QString& name) { return !find(name, 48).isEmpty(); }
    // Forgets what was read of the themes: installed or removed themes and icons count at the
    // next lookup.
    void reload();

private:
    enum class Kind { Fixed, Scalable, Threshold };
    struct Directory {
        QString path; // relative to the theme's folders
        Kind kind = Kind::Threshold;
        int size = 0; // in pixels, scale included
        int minSize = 0;
        int maxSize = 0;
        int threshold = 2;

        bool matches(int pixels) const;
        int distance(int pixels) const;
    };
    // One <search path>/<theme name> folder of a theme.
    struct Root {
        QString path;
        std::shared_ptr<IconThemeCache> cache; // or null: its folders are looked at
        QList<bool> present;                   // without a cache: which directories it has
    };
    struct Theme {
        QList<Root> roots;
        QList<Directory> directories;
        QHash<QString, int> directoryIndex; // by path
        QStringList parents;
    };

    const Theme* theme(const QString& name);
    static std::optional<Theme> readTheme(const QString& name, const QStringList& searchPaths);
    QString search(const QString& name, int pixels);
    QString findInChain(const QString& name, int pixels);
    QString findInTheme(const Theme& theme, const QString& name, int pixels) const;
    QStringList chain();

    // Qt's theme settings that m_themes and m_found were read under.
    struct Settings {
        QString theme;
        QString fallbackTheme;
        QStringList searchPaths;
        QStringList fallbackSearchPaths;
        bool operator==(const Settings&) const = default;
    };

    Settings m_settings;
    // The unthemed pixmaps folders of m_settings that may be looked at, once judged.
    std::optional<QStringList> m_fallbackFolders;
    QHash<QString, std::optional<Theme>> m_themes;
    QHash<std::pair<QString, int>, QString> m_found; // by name and pixels; empty: found nowhere
};

} // namespace orvik::platform
