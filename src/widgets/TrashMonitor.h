#pragma once

#include "platform/Clock.h"
#include "platform/folders/FileWork.h"
#include "platform/files/Trash.h"
#include "platform/files/TrashEmptier.h"
#include "platform/folders/FolderChanges.h"
#include "system/NeededPoll.h"
#include "system/ScriptQueue.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace orvik {

class ScriptRunner;
namespace platform {
class Alerts;
class Sounds;
} // namespace platform

// Knows whether the user's Trash holds anything, for the full or empty Trash icon, and carries
// out the dock's two Trash actions: moving dropped files there and emptying it. While the dock has
// a Trash item, it looks again whenever the kernel reports a change in a trash folder (or a mount
// coming or going, or a trash folder of this user appearing on one), and nothing wakes it between
// changes; only a trash folder whose changes are not all reported (on a network or user-space file
// system), or a Trash that cannot be listed, brings a slow poll. Without a Trash item it watches
// nothing and keeps no timer; check() is to be called when the dock's items change.
//
// The Trash is the home trash and the trash folders of the mounts that answer; a mount that may
// stop answering (a network or user-space file system, MountTable::mayStall) is looked at only
// while something of it is in the dock or on the shelf (`usedPaths`), or once the dock has found
// or put a trash folder of its own there. Every look goes through FileWork, one look at a time per
// mount, so a mount that stops answering holds up only its own part of the Trash; the desktop's
// count of a Trash that cannot be listed is asked off the GUI thread too. While an emptying runs,
// the Trash stays full; the first look after its end decides.
class TrashMonitor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isFull READ isFull NOTIFY isFullChanged)

public:
    // `hasTrash` answers whether the dock holds a Trash item now. `trash` gives the mounts that
    // answer whose trash folders count. `emptier` is the one the script runner's "empty trash"
    // starts.
    TrashMonitor(platform::Clock& clock, platform::Sounds& sounds, platform::Alerts& alerts,
                 ScriptRunner& scripts, platform::Trash trash, platform::TrashEmptier& emptier,
                 std::function<bool()> hasTrash, QObject* parent = nullptr);
    // The same, with the paths the user put in the dock and on the shelf (`usedPaths`), and the
    // work on the trash folders done through `work`.
    TrashMonitor(platform::Clock& clock, platform::Sounds& sounds, platform::Alerts& alerts,
                 ScriptRunner& scripts, platform::Trash trash, platform::TrashEmptier& emptier,
                 std::function<bool()> hasTrash, std::function<QStringList()> usedPaths,
                 platform::FileWork& work, QObject* parent = nullptr);
    ~TrashMonitor() override;

    static TrashMonitor& shared();

    bool isFull() const { return m_isFull; }

    // Brings isFull up to date once the worker has looked (nothing happens while the dock has no
    // Trash item or the Trash is being emptied).
    void check();
    // Whether a look at the Trash, or the desktop's count of it, is still running.
    bool isChecking() const;
    // Whether files given to moveToTrash() are still being moved.
    bool isMoving() const { return m_movesRunning > 0; }
    // The mounts that may stop answering whose trash folders are looked at now.
    QStringList stallingMountsLookedAt() const;
    // Whether a change reported by the kernel waits for its burst to settle before a look.
    bool isSettling() const { return m_changes.isSettling(); }
    // Whether the slow poll runs, for trash folders whose changes are not all reported.
    bool isPolling() const { return m_poll.isRunning(); }
    // The folders whose changes the kernel reports now.
    QStringList watchedFolders() const { return m_changes.watched(); }
    // Moves the local files among `urls` to the Trash; once they have gone, plays the Trash sound,
    // or beeps when none could be moved, then calls `moved` (when set).
    void moveToTrash(const QList<QUrl>& urls, std::function<void()> moved = {});
    // Asks for confirmation, then erases everything in the Trash.
    void emptyTrash();

    void playDockSound(const QString& name);
    // The user's own Trash folder ($XDG_DATA_HOME/Trash), whether it exists yet or not.
    static QString trashPath() { return platform::Trash::homeTrashPath(); }

    // The texts of the confirmation.
    static QString emptyTrashMessage();
    static QString emptyTrashInformativeText();

    // The slow poll's interval.
    static constexpr int fallbackIntervalMs = 30000;

signals:
    void isFullChanged(bool isFull);

private:
    // The Trash in parts that are looked at apart: the home trash with the mounts that answer
    // (under the empty key), and each mount that may stall, under its point.
    struct Part {
        platform::TrashState state = platform::TrashState::Empty;
        bool looking = false;
        // Another look was asked for while one ran.
        bool lookAgain = false;
        // Its emptying through FileWork runs: it stays as it was till then.
        bool emptying = false;
    };
    platform::FileWork::TrashPlaces placesOf(const QString& part) const;
    // The mounts that may stall whose trash folders are looked at now.
    QSet<QString> stallingMountsWanted() const;
    void lookAt(const QString& part);
    void setFull(bool full);
    void setPartState(const QString& part, platform::TrashState state);
    void askForCount();
    void emptyingFinished();

    platform::Clock& m_clock;
    platform::Sounds& m_sounds;
    platform::Alerts& m_alerts;
    ScriptRunner& m_scripts;
    platform::Trash m_trash;
    platform::TrashEmptier& m_emptier;
    std::function<bool()> m_hasTrash;
    std::function<QStringList()> m_usedPaths;
    platform::FileWork& m_work;
    QHash<QString, Part> m_parts;
    // Mounts that may stall where the dock found or put a trash folder of this user.
    QSet<QString> m_knownStallingMounts;
    int m_movesRunning = 0;
    // Grows whenever the Trash is known to have changed; a look started before then is stale.
    quint64 m_generation = 0;
    bool m_isFull = false;
    platform::FolderChanges m_changes;
    NeededPoll m_poll;
    // The last look left some change unreported, so the slow poll is needed.
    bool m_needsPoll = false;
    // When the fallback count last ran (monotonic ms); none means the distant past.
    std::optional<qint64> m_lastScriptCheck;
    // The fallback count is asked off the GUI thread, as it may wait on a stalled trash folder.
    // Last, so that it is destroyed (and waited for) first.
    ScriptQueue m_countScripts;
};

} // namespace orvik
