#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

namespace orvik::platform {

// Starts applications and opens URLs on the user's behalf.
class AppOpener {
public:
    virtual ~AppOpener() = default;

    // Starts the application of the .desktop file at `appPath`, handing it `urls` (none: a plain
    // start). `finished` runs later on the GUI thread, never from within this call, with
    // whether the application could be started. Files that are no trusted launcher (see
    // isLaunchAllowed()) are refused and reported as failed.
    virtual void openApp(const QString& appPath, const QList<QUrl>& urls,
                         std::function<void(bool)> finished) = 0;
    // Opens `url` with the handler the user chose for its kind; the outcome is not reported.
    virtual void openUrl(const QUrl& url) = 0;
};

// Whether the .desktop file at `path` may be launched: a regular file that lies in one of the
// applications folders (`applicationFolders`), or one the user owns and nobody else may write.
// A launcher file dropped from elsewhere (a download, another user's folder) runs whatever
// its Exec= says, so it is never trusted on its own.
bool isLaunchAllowed(const QString& path, const QStringList& applicationFolders);

} // namespace orvik::platform
