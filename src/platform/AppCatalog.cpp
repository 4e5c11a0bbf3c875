#include "platform/AppCatalog.h"

#include <QDir>
#include <QFileInfo>

namespace orvik::platform {

namespace {

AppCatalog*& installedCatalog() {
    static AppCatalog* catalog = nullptr;
    return catalog;
}

AppCatalog::Maker& desktopCatalogMaker() {
    static AppCatalog::Maker maker = nullptr;
    return maker;
}

// What shared() hands out before a backend is known: no applications at all.
class EmptyAppCatalog final : public AppCatalog {
public:
    QList<AppEntry> applications() override { return {}; }
    std::optional<AppEntry> entryForDesktopId(const QString&) override { return std::nullopt; }
    std::optional<AppEntry> entryForPath(const QString&) override { return std::nullopt; }
    QString defaultAppPathForMimeType(const QString&) override { return {}; }
    QStringList applicationFolders() override { return {}; }
};

} // namespace

AppCatalog& AppCatalog::shared() {
    if (AppCatalog* catalog = installedCatalog())
        return *catalog;
    // Kept until the process ends: readers may ask during the application's shutdown.
    static AppCatalog* desktopCatalog =
        desktopCatalogMaker() ? desktopCatalogMaker()() : new EmptyAppCatalog;
    return *desktopCatalog;
}

void AppCatalog::setShared(AppCatalog* catalog) {
    installedCatalog() = catalog;
}

void AppCatalog::setDesktopCatalogMaker(Maker maker) {
    desktopCatalogMaker() = maker;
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
