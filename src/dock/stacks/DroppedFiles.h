#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QMimeData;

namespace orvik {

class DockStore;
struct RefusedLauncher;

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
    // Told of the launchers a drop left out, with why, after the store's beep.
    using Refusal = std::function<void(const QList<RefusedLauncher>& refused)>;

    // What a drop onto the dock itself brings (on the plate, or on a tile that takes no files):
    // the trusted apps among `urls` join at `index` (empty: the store's own place for apps),
    // then the folders among them become stacks. A launcher is pinned only when a tap would
    // start it (platform::launcherTrust() with `applicationFolders`): one that arrived in a
    // download runs whatever its Exec= line says, under whatever name it gives itself. One that
    // is not trusted is refused with the store's beep and told to `refused`. Whether a launcher
    // is trusted is read on a worker, so a drop that brings any lands when the answer comes;
    // one without lands at once. `urls` come from localFiles(), so folders carry their mark.
    static void addToDock(DockStore& store, const QList<QUrl>& urls, std::optional<qsizetype> index,
                          const QStringList& applicationFolders, const Refusal& refused = {});
};

} // namespace orvik
