#pragma once

#include "platform/Clock.h"
#include "platform/files/Trash.h"
#include "platform/files/TrashEmptier.h"
#include "platform/FolderChanges.h"
#include "system/NeededPoll.h"
#include "system/ScriptQueue.h"

#include <QList>
#include <QObject>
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
// The Trash spans the trash folders of other mounts, any of which may stop answering, so it is
// looked at on a worker, one look at a time, and the answer is taken on the GUI thread; so is
// the desktop's count of a Trash that cannot be listed. While
// an emptying runs, the Trash stays full; the first look after its end decides.
class TrashMonitor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isFull READ isFull NOTIFY isFullChanged)

public:
    // `hasTrash` answers whether the dock holds a Trash item now.
    // `emptier` is the one the script runner's "empty trash" starts.
    TrashMonitor(platform::Clock& clock, platform::Sounds& sounds, platform::Alerts& alerts,
                 ScriptRunner& scripts, platform::Trash trash, platform::TrashEmptier& emptier,
                 std::function<bool()> hasTrash, QObject* parent = nullptr);
    ~TrashMonitor() override;

    static TrashMonitor& shared();

    bool isFull() const { return m_isFull; }

    // Brings isFull up to date once the worker has looked (nothing happens while the dock has no
    // Trash item or the Trash is being emptied).
    void check();
    // Whether a look at the Trash, or the desktop's count of it, is still running.
    bool isChecking() const { return m_checking || m_countScripts.pending() > 0; }
    // Whether a change reported by the kernel waits for its burst to settle before a look.
    bool isSettling() const { return m_changes.isSettling(); }
    // Whether the slow poll runs, for trash folders whose changes are not all reported.
    bool isPolling() const { return m_poll.isRunning(); }
    // The folders whose changes the kernel reports now.
    QStringList watchedFolders() const { return m_changes.watched(); }
    // Moves the local files among `urls` to the Trash; beeps when none could be moved.
    void moveToTrash(const QList<QUrl>& urls);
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
    // What a look found, and where it asked the kernel to report the next change.
    struct Look {
        platform::Trash::State state = platform::Trash::State::Empty;
        platform::FolderWatch::Watches watches;
    };
    static Look look(const platform::Trash& trash, const platform::FolderWatch::Registrar& registrar);
    void setFull(bool full);
    void apply(platform::Trash::State state);
    void emptyingFinished();

    platform::Clock& m_clock;
    platform::Sounds& m_sounds;
    platform::Alerts& m_alerts;
    ScriptRunner& m_scripts;
    platform::Trash m_trash;
    platform::TrashEmptier& m_emptier;
    std::function<bool()> m_hasTrash;
    bool m_checking = false;
    // Another check was asked for while one ran.
    bool m_checkAgain = false;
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
