#include "model/AppResolver.h"

#include "platform/AppCatalog.h"
#include "platform/DesktopFavorites.h"

namespace orvik {

namespace {

// Asks whichever catalog is the shared one at the time of the question, so an application
// that installs its own catalog later is still the one asked.
class SharedCatalogResolver final : public AppResolver {
public:
    QString defaultAppForType(const QString& mimeType) override {
        return CatalogAppResolver(platform::AppCatalog::shared()).defaultAppForType(mimeType);
    }
    QString installedApp(const QString& desktopId) override {
        return CatalogAppResolver(platform::AppCatalog::shared()).installedApp(desktopId);
    }
    QStringList desktopFavorites() override
    {
        return CatalogAppResolver(platform::AppCatalog::shared(), &platform::DesktopFavorites::shared())
            .desktopFavorites();
    }
};

} // namespace

AppResolver& AppResolver::system() {
    static SharedCatalogResolver resolver;
    return resolver;
}

QString CatalogAppResolver::defaultAppForType(const QString& mimeType) {
    return m_catalog.defaultAppPathForMimeType(mimeType);
}

QString CatalogAppResolver::installedApp(const QString& desktopId) {
    // A first start pins what is installed, so it waits (briefly) for the installed apps to be
    // read; everything else asks only what is known.
    m_catalog.waitForIndex(indexWaitMs);
    const auto entry = m_catalog.entryForDesktopId(desktopId);
    return entry ? entry->path : QString();
}

QStringList CatalogAppResolver::desktopFavorites()
{
    if (!m_favorites)
        return {};
    QStringList paths;
    for (const QString& desktopId : m_favorites->desktopIds()) {
        const QString path = installedApp(desktopId);
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

} // namespace orvik
