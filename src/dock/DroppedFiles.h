#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

class QMimeData;

namespace orvik {

// The files of a drop onto the dock, read the way the dock's rules expect them.
struct DroppedFiles {
    // The local files among `mime`'s URLs, in drop order; a folder gets its trailing "/" (file
    // managers leave it off), which is how the store tells folders from files. Empty when the
    // drop carries no local file: such a drop is refused.
    static QList<QUrl> localFiles(const QMimeData* mime);
    static QList<QUrl> localFiles(const QList<QUrl>& urls);
    // The dropped apps: the URLs whose path ends in ".desktop" (exactly, case-sensitive).
    static QList<QUrl> apps(const QList<QUrl>& urls);
    static QList<QUrl> nonApps(const QList<QUrl>& urls);
    // The apps among `urls` that may join the dock: launchers in one of the applications folders
    // or owned by the user and writable by nobody else. A launcher dropped from a download
    // folder runs whatever its Exec= line says, so it is never pinned on its own.
    static QList<QUrl> trustedApps(const QList<QUrl>& urls, const QStringList& applicationFolders);
};

} // namespace orvik
