#pragma once

#include <QString>

namespace orvik {

namespace platform {
class AppCatalog;
}

// Finds the apps that a first start puts into the dock. Tests script it; the real one asks the
// desktop's application catalog.
class AppResolver {
public:
    virtual ~AppResolver() = default;

    // The app path of the default app for a MIME type ("inode/directory",
    // "x-scheme-handler/https"); empty when there is none.
    virtual QString defaultAppForType(const QString& mimeType) = 0;
    // The app path of the installed app with that desktop id; empty when it is not installed.
    virtual QString installedApp(const QString& desktopId) = 0;

    // The resolver backed by platform::AppCatalog::shared().
    static AppResolver& system();
};

// The resolver over a given catalog.
class CatalogAppResolver final : public AppResolver {
public:
    explicit CatalogAppResolver(platform::AppCatalog& catalog)
        : m_catalog(catalog) {}

    // How long a question waits for the catalog's first reading of the installed apps.
    static constexpr int indexWaitMs = 1500;

    QString defaultAppForType(const QString& mimeType) override;
    QString installedApp(const QString& desktopId) override;

private:
    platform::AppCatalog& m_catalog;
};

} // namespace orvik
