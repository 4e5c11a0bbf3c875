#pragma once

#include "platform/AppOpener.h"

namespace orvik::platform {

class AppCatalog;

// Launching through GIO: Exec= field codes are expanded by GIO into an argument vector and the
// program is spawned directly, never through a shell; D-Bus-activatable apps are activated.
class GioAppOpener final : public AppOpener {
public:
    // `catalog` names the applications folders; when it is the GIO catalog its parsed entries
    // are reused.
    explicit GioAppOpener(AppCatalog& catalog);

    void openApp(const QString& appPath, const QList<QUrl>& urls,
                 std::function<void(LaunchOutcome)> finished) override;
    void openUrl(const QUrl& url) override;

private:
    AppCatalog& m_catalog;
};

} // namespace orvik::platform
