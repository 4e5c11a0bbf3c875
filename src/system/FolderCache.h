#pragma once

#include "model/StackSort.h"
#include "platform/Clock.h"
#include "system/NeededPoll.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace orvik {

// The listings of the folders shown as stacks, kept per folder and sort. Every 5 s it lists each
// folder of the dock again and keeps a new listing only when it differs, so readers are told
// only about real changes.
//
// A folder may lie on a mount that stops answering, or hold a hundred thousand files, so folders
// are listed on workers, one listing at a time per folder, and the listings are kept on the GUI
// thread when they arrive. Files dropped on a folder are moved there on a worker as well.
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
    static constexpr int refreshIntervalMs = 5000;

    // Refreshes at once, then every 5 s while the dock has a folder.
    FolderCache(platform::Clock& clock, FolderSource folders, QObject* parent = nullptr);
    ~FolderCache() override;

    // The process-wide cache, reading the folders of the shared store.
    static FolderCache& shared();

    // "<path>|<sort>": the key of a folder's listing in one sort.
    static QString key(const QString& path, StackSort sort);

    const Contents& contents() const { return m_contents; }

    // Reloads every folder of the dock, in item order, and starts or stops the 5 s refresh as
    // the dock has folders or not.
    void refreshAll();
    // Lists the folder on a worker and keeps the listing when it differs from the one held. While
    // the folder is being listed, the request waits and is carried out once after that listing.
    void reload(const QString& path, StackSort sort);
    // The held listing; when there is none, an empty one for now while the folder is listed
    // (readers are told when it arrives), so reading never changes what is observed.
    Listing listing(const QString& path, StackSort sort);
    // Whether dropped files are still being moved, or anything at all is still being done.
    bool isMoving() const { return m_movesRunning > 0; }
    bool isBusy() const { return !m_listings.isEmpty() || isMoving(); }

    // The folder's visible entries in the order of the sort, at most `limit` of them; empty when
    // the folder can't be read. Never touches a cache.
    static Listing listFolder(const QString& path, StackSort sort, int limit);

    // Moves (or, failing that, copies) each local file into the folder under a free name on a
    // worker, then refreshes the cache.
    void moveFilesIntoFolder(const QList<QUrl>& urls, const QString& folderPath);

signals:
    void contentsChanged();

private:
    // The listing of one folder that is running, and the sorts asked for meanwhile.
    struct FolderListings {
        QList<StackSort> running;
        QList<StackSort> waiting;
    };
    void startListing(const QString& path);
    void keep(const QString& listingKey, Listing fresh);

    FolderSource m_folders;
    Contents m_contents;
    QHash<QString, FolderListings> m_listings; // by folder path, while a listing runs
    int m_movesRunning = 0;
    NeededPoll m_poll;
};

// Puts dropped files into a folder of the dock and refreshes the shared cache.
void moveFilesIntoFolder(const QList<QUrl>& urls, const QString& folderPath);

} // namespace orvik
