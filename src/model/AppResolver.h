#pragma once

#include <QString>
#include <QStringList>

namespace orvik {

namespace platform {
class AppCatalog;
class DesktopFavorites;
} // namespace platform

// Finds the apps that a first start or an import puts into the dock. Tests script it; the real
// one asks the desktop's application catalog.
class AppResolver {
public:
    virtual ~AppResolver() = default;

    // The app path of the default app for a MIME type ("inode/directory",
    // "x-scheme-handler/https"); empty when there is none.
    virtual QString defaultAppForType(const QString& mimeType) = 0;
    // The app path of the installed app with that desktop id; empty when it is not installed.
    virtual QString installedApp(const QString& desktopId) = 0;
    // The app paths of the apps the desktop keeps in its own panel or dock (its favourites),
    // in its order; favourites that are not installed are left out.
    virtual QStringList desktopFavorites() = 0;

    // The resolver backed by platform::AppCatalog::shared() and the desktop's favourites.
    static AppResolver& system();
};

// The resolver over a given catalog and favourites (none when not given).
class CatalogAppResolver final : public AppResolver {
public:
    explicit CatalogAppResolver(platform::AppCatalog& catalog,
                                platform::DesktopFavorites* favorites = nullptr)
        : m_catalog(catalog)
        , m_favorites(favorites)
    {}

    // How long a question waits for the catalog's first reading of the installed apps.
    static constexpr int indexWaitMs = 1500;

    QString defaultAppForType(const QString& mimeType) override;
    QString installedApp(const QString& desktopId) override;
    QStringList desktopFavorites() override;

private:
    platform::AppCatalog& m_catalog;
    platform::DesktopFavorites* m_favorites;
};

} // namespace orvik
