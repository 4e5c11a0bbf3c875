#include "platform/AppCatalog.h"

#include "platform/GioAppCatalog.h"

#include <QDir>
#include <QFileInfo>

namespace orvik::platform {

namespace {

AppCatalog*& installedCatalog() {
    static AppCatalog* catalog = nullptr;
    return catalog;
}

} // namespace

AppCatalog& AppCatalog::shared() {
    if (AppCatalog* catalog = installedCatalog())
        return *catalog;
    // Kept until the process ends: readers may ask during the application's shutdown.
    static GioAppCatalog* desktopCatalog = new GioAppCatalog;
    return *desktopCatalog;
}

void AppCatalog::setShared(AppCatalog* catalog) {
    installedCatalog() = catalog;
}

QString AppCatalog::desktopIdForPath(const QString& path, const QStringList& folders) {
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (const QString& folder : folders) {
        const QString prefix = QDir::cleanPath(folder) + QLatin1Char('/');
        if (clean.startsWith(prefix))
            return clean.mid(prefix.size()).replace(QLatin1Char('/'), QLatin1Char('-'));
    }
    return {};
}

QString AppCatalog::winningPath(const QString& path) {
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString id = desktopIdForPath(clean, applicationFolders());
    if (id.isEmpty())
        return clean;
    const std::optional<AppEntry> entry = entryForDesktopId(id);
    return entry ? entry->path : clean;
}

} // namespace orvik::platform
