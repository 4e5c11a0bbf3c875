#pragma once

#include "model/StackSort.h"
#include "platform/Clock.h"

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

    // Starts the 5 s refresh and refreshes at once.
    FolderCache(platform::Clock& clock, FolderSource folders, QObject* parent = nullptr);
    ~FolderCache() override;

    // The process-wide cache, reading the folders of the shared store.
    static FolderCache& shared();

    // "<path>|<sort>": the key of a folder's listing in one sort.
    static QString key(const QString& path, StackSort sort);

    const Contents& contents() const { return m_contents; }

    // Reloads every folder of the dock, in item order.
    void refreshAll();
    // Lists the folder now and keeps the listing when it differs from the one held.
    void reload(const QString& path, StackSort sort);
    // The held listing; when there is none, a fresh one, which is kept once the caller is done
    // (unless a reload has kept one meanwhile), so reading never changes what is observed.
    Listing listing(const QString& path, StackSort sort);

    // The folder's visible entries in the order of the sort, at most `limit` of them; empty when
    // the folder can't be read. Never touches a cache.
    static Listing listFolder(const QString& path, StackSort sort, int limit);

    // Moves (or, failing that, copies) each local file into the folder under a free name, then
    // refreshes the cache once the caller is done.
    void moveFilesIntoFolder(const QList<QUrl>& urls, const QString& folderPath);

signals:
    void contentsChanged();

private:
    platform::Clock& m_clock;
    FolderSource m_folders;
    Contents m_contents;
    std::unique_ptr<platform::ClockTimer> m_timer;
};

// Puts dropped files into a folder of the dock and refreshes the shared cache.
void moveFilesIntoFolder(const QList<QUrl>& urls, const QString& folderPath);

} // namespace orvik
