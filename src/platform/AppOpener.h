#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace orvik::platform {

// Whether the dock may start the .desktop file at a path, and if not, why. A launcher runs
// whatever its Exec= line says, and a file that merely arrived (a browser download, an
// attachment) meets no rule but its owner's: desktops start a launcher from outside the
// applications folders only once the user has marked it executable.
enum class LauncherTrust {
    trusted,        // in an applications folder, or the user's own, executable and theirs alone
    notALauncher,   // missing, not a regular file, or no ".desktop" ending
    notExecutable,  // the user's own, outside the folders, not marked executable
    othersMayWrite, // outside the folders, and its group or anyone may rewrite it
    notUsersOwn,    // outside the folders, and another user's
};

// What the file at `path` is to the dock. Its folder is compared after resolving links on both
// sides, as the system walks the path: a folder reached through a link to a download is a download,
// and ".." after a link leads where the link leads. A launcher that is itself a link in an
// applications folder stays there, as installed software puts it. Inside one of
// `applicationFolders` (installed software, or what the user put into their own applications
// folder) a regular file is trusted; elsewhere it must be the user's own, writable by nobody else,
// and executable. Reads the file system: for workers.
LauncherTrust launcherTrust(const QString& path, const QStringList& applicationFolders);

// A launcher file as the dock reads it: whether it may be started, and what it says.
struct LauncherFile {
    // Larger files are no launcher anybody wrote, and their text is not read.
    static constexpr qint64 largestBytes = 1 << 20;

    LauncherTrust trust = LauncherTrust::notALauncher;
    // The text of a launcher (trusted or not) that could be read whole.
    QByteArray text;

    bool operator==(const LauncherFile&) const = default;
};

// launcherTrust() of the file at `path` and its text, both of the one file opened, so that what
// is started is what was judged. Only a regular file is opened, without waiting. Reads the file
// system: for workers.
LauncherFile readLauncher(const QString& path, const QStringList& applicationFolders);

// How a start asked of an AppOpener ended.
struct LaunchOutcome {
    bool started = false;
    // Why the launcher was refused without being read; trusted when it was tried.
    LauncherTrust trust = LauncherTrust::trusted;

    bool refused() const { return trust != LauncherTrust::trusted; }
};

// Starts applications and opens URLs on the user's behalf. What they start prints nowhere the
// dock's own messages go.
class AppOpener {
public:
    virtual ~AppOpener() = default;

    // Starts the application of the .desktop file at `appPath`, handing it `urls` (none: a plain
    // start). `finished` runs later on the GUI thread, never from within this call, with how it
    // went. A file that launcherTrust() does not trust is refused, and the outcome says why.
    virtual void openApp(const QString& appPath, const QList<QUrl>& urls,
                         std::function<void(LaunchOutcome)> finished) = 0;
    // Opens `url` with the handler the user chose for its kind; the outcome is not reported.
    virtual void openUrl(const QUrl& url) = 0;
};

} // namespace orvik::platform
