#pragma once

#include "model/StackSort.h"
#include "platform/Clock.h"
#include "platform/folders/FileKinds.h"
#include "platform/folders/FileWork.h"
#include "platform/folders/FolderChanges.h"
#include "system/NeededPoll.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace orvik {

// The listings of the folders shown as stacks, kept per folder and sort. A folder of the dock is
// listed again when the kernel reports a change in it (a missing one: on the way to it), and a
// new listing is kept only when it differs, so readers are told only about real changes. Between
// changes nothing wakes it; only folders whose changes are not all reported (on a network or
// user-space file system) bring a slow poll of the dock's folders.
//
// A folder may lie on a mount that stops answering, or hold a hundred thousand files, so folders
// are listed through FileWork, one listing at a time per folder, and the listings are kept on
// the GUI thread when they arrive. The worker also tells what the folder and each listed entry are
// (FileKinds), so that the views that draw them never look at the file system themselves. A
// folder that keeps changing is listed at most every FolderChanges::minimumIntervalMs, one
// listing serving every sort it is shown in. Files dropped on a folder are moved there on a
// worker as well. Entries that leave a folder's listings take what is known of them along.
class FolderCache : public QObject {
    Q_OBJECT

public:
    struct Folder {
        QString path; // exactly as the folder item holds it
        StackSort sort = StackSort::dateAdded;
    };
    using Listing = QList<QUrl>;
    using Contents = QHash<QString, Listing>;
    // The folders of the dock, in item order.
    using FolderSource = std::function<QList<Folder>()>;

    static constexpr int listingLimit = 80;
    // The slow poll's interval.
    static constexpr int fallbackIntervalMs = 30000;

    // Refreshes at once; then follows the changes of the dock's folders.
    FolderCache(platform::Clock& clock, FolderSource folders, QObject* parent = nullptr);
    // The same, telling `kinds` (when set) what the listed files and folders are.
    FolderCache(platform::Clock& clock, FolderSource folders, platform::FileKinds* kinds,
                QObject* parent = nullptr);
    // The same, doing the work on the files through `work`.
    FolderCache(platform::Clock& clock, FolderSource folders, platform::FileKinds* kinds, platform::FileWork& work,
                QObject* parent = nullptr);
    ~FolderCache() override;

    // The process-wide cache, reading the folders of the shared store.
    static FolderCache& shared();

    // "<path>|<sort>": the key of a folder's listing in one sort.
    static QString key(const QString& path, StackSort sort);

    const Contents& contents() const { return m_contents; }

    // Reloads every folder of the dock, in item order (each in every sort a listing of it is held
    // in), and stops watching (and polling) the folders that left it.
    void refreshAll();
    // Lists the folder on a worker and keeps the listing when it differs from the one held. The
    // listing starts once the current turn of the event loop is over, serving every sort asked
    // for until then; while the folder is being listed, the request waits and is carried out
    // once after that listing.
    void reload(const QString& path, StackSort sort);
    // The held listing; when there is none, an empty one for now while the folder is listed
    // (readers are told when it arrives), so reading never changes what is observed.
    Listing listing(const QString& path, StackSort sort);
    // Whether dropped files are still being moved, or anything at all is still being done.
    bool isMoving() const { return m_movesRunning > 0; }
    bool isBusy() const { return !m_listings.isEmpty() || isMoving(); }
    // Whether a change reported by the kernel waits for its burst to settle before a listing.
    bool isSettling() const { return m_changes.isSettling(); }
    // Whether the slow poll runs.
    bool isPolling() const { return m_poll.isRunning(); }
    // The folders whose changes the kernel reports now.
    QStringList watchedFolders() const { return m_changes.watched(); }

    // The folder's visible entries in the order of the sort, at most `limit` of them; empty when
    // the folder can't be read. Never touches a cache; waits on the file system, so for tests
    // and benchmarks of folders on mounts that answer.
    static Listing listFolder(const QString& path, StackSort sort, int limit);
    // The same for several sorts, the folder read once.
    static QList<Listing> listFolder(const QString& path, const QList<StackSort>& sorts, int limit);
    // How many times folders have been listed (one listing serves every sort of a folder), for
    // tests and benchmarks.
    int listingCount() const { return m_listingCount; }

    // Moves (or, failing that, copies) each local file into the folder under a free name through
    // FileWork, then refreshes the cache.
    void moveFilesIntoFolder(const QList<QUrl>& urls, const QString& folderPath);

signals:
    void contentsChanged();

private:
    // The listing of one folder that is running, and the sorts asked for meanwhile.
    struct FolderListings {
        QList<StackSort> running;
        QList<StackSort> waiting;
    };
    // Lists the folder again in its item's sort and in every other sort a listing of it is held in.
    void reloadShown(const Folder& folder);
    void startListing(const QString& path);
    void keep(const QString& listingKey, Listing fresh);
    // The entries of the folder at `path` that any of its listings holds.
    QSet<QUrl> shownEntries(const QString& path) const;
    // Entries no listing shows any more (gone from their folder, or pushed out of its listings)
    // are forgotten, with what is kept for them (their kinds, their icons and pixels).
    void forgetGone(const QSet<QUrl>& gone);
    bool isDockFolder(const QString& path) const;
    // Watches only the dock's folders, and polls while a change of one may go unreported.
    void followFolders();
    void changed(const QSet<QString>& watched);

    FolderSource m_folders;
    platform::FileKinds* m_kinds = nullptr;
    platform::FileWork& m_work;
    // As the source gave them at the last refreshAll().
    QList<Folder> m_dockFolders;
    Contents m_contents;
    QHash<QString, FolderListings> m_listings; // by folder path, while a listing runs
    int m_movesRunning = 0;
    int m_listingCount = 0;
    platform::FolderChanges m_changes;
    // By folder path: how its last listing left it watched.
    QHash<QString, platform::FolderWatch::Added> m_watches;
    NeededPoll m_poll;
};

// Puts dropped files into a folder of the dock and refreshes the shared cache.
void moveFilesIntoFolder(const QList<QUrl>& urls, const QString& folderPath);

} // namespace orvik
