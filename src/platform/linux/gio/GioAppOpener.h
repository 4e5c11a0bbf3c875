#pragma once

#include "platform/AppOpener.h"

namespace orvik::platform {

class AppCatalog;

// Launching through GIO: Exec= field codes are expanded by GIO into an argument vector and the
// program is spawned directly, never through a shell; D-Bus-activatable apps are activated.
//
// Whether a launcher may be started, what one outside the applications folders says, and what a
// file opened with its handler is, are read through FileWork, never by GIO on a thread of the
// dock: a file of a mount that stops answering holds up only its own start, which is given up
// when it has not begun within `fileWaitMs`.
class GioAppOpener final : public AppOpener {
public:
    static constexpr int fileWaitMs = 3000;

    // `catalog` names the applications folders; when it is the GIO catalog its parsed entries
    // are reused.
    explicit GioAppOpener(AppCatalog& catalog);

    void openApp(const QString& appPath, const QList<QUrl>& urls,
                 std::function<void(LaunchOutcome)> finished) override;
    void openUrl(const QUrl& url) override;

private:
    void openFile(const QUrl& url);

    AppCatalog& m_catalog;
};

} // namespace orvik::platform
