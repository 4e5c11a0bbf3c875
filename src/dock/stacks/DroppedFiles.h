#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

class QMimeData;

namespace orvik {

class DockStore;

// The files of a drop onto the dock, read the way the dock's rules expect them.
struct DroppedFiles {
    // The local files among `mime`'s URLs, in drop order; a folder gets its trailing "/" (file
    // managers leave it off), which is how the store tells folders from files. Empty when the
    // drop carries no local file, or comes from the file shelf (whose files are for other
    // programs only): such a drop is refused.
    static QList<QUrl> localFiles(const QMimeData* mime);
    static QList<QUrl> localFiles(const QList<QUrl>& urls);
    // Whether localFiles() would find any, without touching the disk (for drag moves).
    static bool hasLocalFiles(const QMimeData* mime);
    // The dropped apps: the URLs whose path ends in ".desktop" (exactly, case-sensitive).
    static QList<QUrl> apps(const QList<QUrl>& urls);
    static QList<QUrl> nonApps(const QList<QUrl>& urls);
    // The apps among `urls` that may join the dock: launchers in one of the applications folders
    // or owned by the user and writable by nobody else. A launcher dropped from a download
    // folder runs whatever its Exec= line says, so it is never pinned on its own.
    static QList<QUrl> trustedApps(const QList<QUrl>& urls, const QStringList& applicationFolders);

    // What a drop onto the dock itself brings (on the plate, or on a tile that takes no files):
    // the trusted apps among `urls` join at `index` (empty: the store's own place for apps),
    // then the folders among them become stacks. An app that is not trusted is refused with the
    // store's beep. `urls` come from localFiles(), so folders
    // carry their mark.
    static void addToDock(DockStore& store, const QList<QUrl>& urls, std::optional<qsizetype> index,
                          const QStringList& applicationFolders);
};

} // namespace orvik
