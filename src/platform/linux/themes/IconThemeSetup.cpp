#include "platform/linux/themes/IconThemeSetup.h"

#include "platform/linux/themes/IconThemeLookup.h"
#include "platform/linux/themes/Pictures.h"

#include <QDir>
#include <QIcon>
#include <QStandardPaths>
#include <QStringList>

namespace orvik::platform {

void ensureIconThemeFallbacks()
{
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    // Without a desktop platform theme (offscreen, bare X servers) Qt searches only its own
    // resources: add the XDG icon folders in their order of precedence.
    QStringList searchPaths = QIcon::themeSearchPaths();
    const QStringList xdgIconDirs = [] {
        QStringList dirs{QDir::homePath() + QStringLiteral("/.icons")};
        for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
            dirs << QDir(dir).filePath(QStringLiteral("icons"));
        }
        return dirs;
    }();
    for (const QString& dir : xdgIconDirs) {
        if (!searchPaths.contains(dir)) {
            searchPaths << dir;
        }
    }
    QIcon::setThemeSearchPaths(searchPaths);

    const QString fallback = QIcon::fallbackThemeName();
    if (fallback.isEmpty() || fallback == QLatin1String("hicolor")) {
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    }
    // Nor does it pick a theme then.
    if (QIcon::themeName().isEmpty()) {
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
    refreshIconThemes();
}

void refreshIconThemes()
{
    // Every data folder's pixmaps, made yet or not: Qt looks for a file in each as it is asked.
    QStringList paths = QIcon::fallbackSearchPaths();
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString pixmaps = QDir(dir).filePath(QStringLiteral("pixmaps"));
        if (!paths.contains(pixmaps)) {
            paths << pixmaps;
        }
    }
    if (!paths.contains(QStringLiteral("/usr/share/pixmaps"))) {
        paths << QStringLiteral("/usr/share/pixmaps");
    }
    QIcon::setFallbackSearchPaths(paths);
    // Setting the theme folders, even to what they are, has Qt read the themes again rather
    // than answer from what it read before.
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths());
    IconThemeLookup::shared().reload();
    Pictures::shared().forget();
}

} // namespace orvik::platform
