#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QMimeData;
class QObject;

namespace orvik {

namespace platform {
struct FileKind;
}

class DockStore;
struct RefusedLauncher;

// The files of a drop onto the dock, read the way the dock's rules expect them.
struct DroppedFiles {
    // How long a drop waits to be told what its files are; a file whose mount has not answered
    // by then is taken as it is spelled.
    static constexpr int lookMs = 2000;

    // The local files among `mime`'s URLs, in drop order, as they are spelled. Empty when the
    // drop carries no local file, or comes from the file shelf (whose files are for other
    // programs only): such a drop is refused. Never touches the disk.
    static QList<QUrl> localUrls(const QMimeData* mime);
    // Whether localUrls() finds any.
    static bool hasLocalFiles(const QMimeData* mime);
    // Reads the local files among `urls` the way the dock's rules expect them, in drop order: a
    // folder gets its trailing "/" (file managers leave it off), which is how the store tells
    // folders from files. What each one is, FileWork is asked, so a file of a mount that does
    // not answer holds up only the drop; `done` gets them on the GUI thread, never from within
    // this call, once all are told or after lookMs, and nothing once `context` has gone.
    static void load(const QList<QUrl>& urls, QObject* context, std::function<void(const QList<QUrl>&)> done);
    // The local files among `urls`, each folder among them (by `kinds`) marked.
    static QList<QUrl> marked(const QList<QUrl>& urls, const QHash<QString, platform::FileKind>& kinds);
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
    // is trusted is asked of FileWork, so a drop that brings any lands when the answer comes (a
    // launcher not told within lookMs is refused as none); one without lands at once. `urls` come
    // from load(), so folders carry their mark.
    static void addToDock(DockStore& store, const QList<QUrl>& urls, std::optional<qsizetype> index,
                          const QStringList& applicationFolders, const Refusal& refused = {});
};

} // namespace orvik
