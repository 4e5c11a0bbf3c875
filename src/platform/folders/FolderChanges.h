#pragma once

#include "platform/Clock.h"
#include "platform/folders/FolderWatch.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace orvik::platform {

// The changes the kernel reports in some folders, gathered for a short while so that a burst
// (a download written in pieces, a hundred files trashed at once) brings one look, not a
// hundred. A folder that keeps changing (a log written a thousand times a second) is passed on
// at most once per `minimumIntervalMs`, however many of its changes come in between, so that
// whoever reads it again does so at that pace; other folders are not held back by it. Between
// changes nothing is scheduled at all.
class FolderChanges final : public QObject {
    Q_OBJECT

public:
    // How long after the first change of a burst the owner is told.
    static constexpr int settleMs = 150;
    // The shortest time between two reports of one folder.
    static constexpr int minimumIntervalMs = 500;
    // The same for a change of every folder (see Handler): an owner that follows every mount
    // looks at all its folders again, which mounts that keep coming and going (containers
    // starting) would otherwise have it do twice a second.
    static constexpr int everyFolderIntervalMs = 2000;
    // The watched folders (as FolderWatch::Added::watched gave them) that changed; an empty
    // name among them stands for every folder (the kernel lost track or, for an owner that
    // follows every mount, a mount came or went).
    using Handler = std::function<void(const QSet<QString>& folders)>;
    // Which mounts coming or going are a change.
    enum class Mounts {
        // Those on a watched folder, above it or among its entries, as a change of that folder.
        ofWatchedFolders,
        // Any at all, as a change of every folder: for an owner whose folders are found in the
        // mount table, such as the trash folders of the mounted volumes.
        every,
    };

    FolderChanges(Clock& clock, Handler handler, Mounts mounts = Mounts::ofWatchedFolders,
                  QObject* parent = nullptr);
    ~FolderChanges() override;

    FolderWatch::Registrar registrar() const { return m_watch.registrar(); }
    void keepOnly(const QStringList& folders);
    QStringList watched() const { return m_watch.watched(); }
    // Whether a change waits for its burst to settle, or for its folder's next turn.
    bool isSettling() const { return m_settle != nullptr; }

private:
    void noteChange(const QString& folder);
    static int intervalOf(const QString& folder);
    void schedule();
    void deliver();

    Clock& m_clock;
    Handler m_handler;
    FolderWatch m_watch;
    // Changed folders waiting to be reported, with the earliest time each may be.
    QHash<QString, qint64> m_waiting;
    // When each folder was last reported, while that was less than the interval ago.
    QHash<QString, qint64> m_reported;
    std::unique_ptr<ClockTimer> m_settle;
    qint64 m_settleDueMs = 0;
};

} // namespace orvik::platform
