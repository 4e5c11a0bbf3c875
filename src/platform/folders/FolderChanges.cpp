/*
 * Gathers FolderWatch reports per folder. noteChange() records, in m_waiting, the earliest time
 * each changed folder may be reported. schedule() keeps a single timer for the soonest of those
 * times. deliver() hands every folder that is due to the handler in one call and records the time
 * in m_reported, so the folder's next report waits out its interval. An empty folder name stands
 * for every folder and uses the longer interval.
 */
#include "platform/folders/FolderChanges.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace orvik::platform {

FolderChanges::FolderChanges(Clock& clock, Handler handler, Mounts mounts, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_handler(std::move(handler))
{
    connect(&m_watch, &FolderWatch::changed, this, &FolderChanges::noteChange);
    if (mounts == Mounts::every)
        connect(&m_watch, &FolderWatch::mountsChanged, this, [this] { noteChange(QString()); });
}

FolderChanges::~FolderChanges() = default;

void FolderChanges::keepOnly(const QStringList& folders)
{
    m_watch.keepOnly(folders);
}

void FolderChanges::noteChange(const QString& folder)
{
    // The earlier due time stands, so a folder that keeps changing cannot have its report pushed
    // back for ever.
    if (m_waiting.contains(folder))
        return; // already due; this change is read with the others
    const qint64 now = m_clock.monotonicMs();
    // For example, with settleMs 150, a folder last reported at 1000 that changes at 1100 is due
    // at max(1250, 1000 + 500) = 1500.
    qint64 due = now + settleMs;
    const auto reported = m_reported.constFind(folder);
    if (reported != m_reported.cend())
        due = std::max(due, *reported + intervalOf(folder));
    m_waiting.insert(folder, due);
    schedule();
}

int FolderChanges::intervalOf(const QString& folder)
{
    return folder.isEmpty() ? everyFolderIntervalMs : minimumIntervalMs;
}

void FolderChanges::schedule()
{
    if (m_waiting.isEmpty()) {
        m_settle.reset();
        return;
    }
    qint64 earliest = std::numeric_limits<qint64>::max();
    for (const qint64 due : std::as_const(m_waiting))
        earliest = std::min(earliest, due);
    // The running timer fires no later than needed, so it is kept; if nothing is due when it
    // fires, deliver() reschedules.
    if (m_settle && m_settleDueMs <= earliest)
        return;
    m_settleDueMs = earliest;
    // Clamped to zero when the earliest time has already passed.
    const qint64 wait = std::max<qint64>(0, earliest - m_clock.monotonicMs());
    m_settle = m_clock.schedule(int(wait), false, [this] { deliver(); });
}

void FolderChanges::deliver()
{
    m_settle.reset();
    const qint64 now = m_clock.monotonicMs();
    // Reports older than the interval hold nothing back any more.
    m_reported.removeIf(
        [now](const auto& reported) { return now - reported.value() >= intervalOf(reported.key()); });
    QSet<QString> due;
    for (auto waiting = m_waiting.begin(); waiting != m_waiting.end();) {
        if (waiting.value() <= now) {
            due.insert(waiting.key());
            m_reported.insert(waiting.key(), now);
            waiting = m_waiting.erase(waiting);
        } else {
            ++waiting;
        }
    }
    // Rescheduled before the handler runs, so the folders still waiting have their timer armed
    // whatever the handler does.
    schedule();
    if (!due.isEmpty() && m_handler)
        m_handler(due);
}

} // namespace orvik::platform
