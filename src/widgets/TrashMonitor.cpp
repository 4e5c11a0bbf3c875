#include "widgets/TrashMonitor.h"

#include "model/DockStore.h"
#include "platform/Alerts.h"
#include "platform/Sounds.h"
#include "platform/folders/MountTable.h"
#include "platform/folders/MountWatch.h"
#include "platform/linux/qt/MessageBoxAlerts.h"
#include "platform/linux/themes/CanberraSounds.h"
#include "system/ScriptRunner.h"
#include "system/ScriptTexts.h"
#include "widgets/ShelfStore.h"

#include <QDir>
#include <QMetaObject>

#include <algorithm>
#include <memory>
#include <utility>

namespace orvik {
namespace {

// The fallback count asks another program; it runs at most once in this many seconds.
constexpr double scriptCheckSpacingSeconds = 10.0;

// A whole decimal number: an optional sign and digits only, within 64 bits.
std::optional<qint64> parseCount(const std::optional<QString>& answer) {
    if (!answer || answer->isEmpty())
        return std::nullopt;
    const QString& text = *answer;
    qsizetype digitsFrom = (text.front() == u'+' || text.front() == u'-') ? 1 : 0;
    if (digitsFrom == text.size())
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

TrashMonitor::TrashMonitor(platform::Clock& clock, platform::Sounds& sounds, platform::Alerts& alerts,
                           ScriptRunner& scripts, platform::Trash trash, platform::TrashEmptier& emptier,
                           std::function<bool()> hasTrash, QObject* parent)
    : TrashMonitor(clock, sounds, alerts, scripts, std::move(trash), emptier, std::move(hasTrash), {},
                   platform::FileWork::shared(), parent)
{}

TrashMonitor::TrashMonitor(platform::Clock& clock, platform::Sounds& sounds, platform::Alerts& alerts,
                           ScriptRunner& scripts, platform::Trash trash, platform::TrashEmptier& emptier,
                           std::function<bool()> hasTrash, std::function<QStringList()> usedPaths,
                           platform::FileWork& work, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_sounds(sounds)
    , m_alerts(alerts)
    , m_scripts(scripts)
    , m_trash(std::move(trash))
    , m_emptier(emptier)
    , m_hasTrash(std::move(hasTrash))
    , m_usedPaths(std::move(usedPaths))
    , m_work(work)
    , m_changes(
          clock, [this](const QSet<QString>&) { check(); }, platform::FolderChanges::Mounts::every)
    , m_poll(clock, fallbackIntervalMs, [this] { check(); })
    , m_countScripts(scripts, QStringLiteral("trash count"))
{
    connect(&m_emptier, &platform::TrashEmptier::finished, this, &TrashMonitor::emptyingFinished);
    QMetaObject::invokeMethod(this, &TrashMonitor::check, Qt::QueuedConnection);
}

TrashMonitor::~TrashMonitor() = default;

TrashMonitor& TrashMonitor::shared() {
    static auto* monitor = new TrashMonitor(
        platform::Clock::system(), platform::CanberraSounds::shared(), platform::MessageBoxAlerts::shared(),
        ScriptRunner::shared(),
        // The mount table as the GUI thread follows it, read on a worker when it changes.
        platform::Trash(
            [] { return platform::Trash::localMountRootsIn(platform::MountWatch::shared().table()); }),
        platform::TrashEmptier::shared(),
        [] {
            const QList<DockItem>& items = DockStore::shared().items();
            return std::any_of(items.begin(), items.end(),
                               [](const DockItem& item) { return item.kind.isTrash(); });
        },
        [] {
            QStringList paths;
            for (const DockItem& item : DockStore::shared().items()) {
                if (const DockItem::Kind::App* app = item.kind.asApp())
                    paths.append(app->path);
                else if (const DockItem::Kind::Folder* folder = item.kind.asFolder())
                    paths.append(folder->path);
            }
            for (const QUrl& url : ShelfStore::shared().items())
                paths.append(url.toLocalFile());
            return paths;
        },
        platform::FileWork::shared());
    return *monitor;
}

QString TrashMonitor::emptyTrashMessage() {
    return QStringLiteral("Are you sure you want to permanently erase the items in the Trash?");
}

QString TrashMonitor::emptyTrashInformativeText() {
    return QStringLiteral("You can't undo this action.");
}

bool TrashMonitor::isChecking() const {
    return m_countScripts.pending() > 0 ||
           std::any_of(m_parts.cbegin(), m_parts.cend(), [](const Part& part) { return part.looking; });
}

QStringList TrashMonitor::stallingMountsLookedAt() const {
    QStringList mounts;
    for (auto part = m_parts.cbegin(); part != m_parts.cend(); ++part) {
        if (!part.key().isEmpty())
            mounts.append(part.key());
    }
    mounts.sort();
    return mounts;
}

void TrashMonitor::setFull(bool full) {
    if (m_isFull == full)
        return;
    m_isFull = full;
    emit isFullChanged(m_isFull);
}

platform::FileWork::TrashPlaces TrashMonitor::placesOf(const QString& part) const {
    if (part.isEmpty())
        return {m_trash.withHome(), m_trash.otherMountRoots()};
    return {false, {part}};
}

QSet<QString> TrashMonitor::stallingMountsWanted() const {
    // Read from the kernel's table alone: whether a path lies on such a mount is known by its name.
    const platform::MountTable& mounts = platform::MountWatch::shared().table();
    QSet<QString> wanted;
    for (const QString& path : m_usedPaths ? m_usedPaths() : QStringList()) {
        if (const std::optional<QString> mount = mounts.stallingMountOnTheWayTo(QDir::cleanPath(path)))
            wanted.insert(*mount);
    }
    // A trash folder found or made there earlier counts while the mount is there.
    for (const QString& known : m_knownStallingMounts) {
        if (mounts.stallingMountOnTheWayTo(known) == known)
            wanted.insert(known);
    }
    return wanted;
}

void TrashMonitor::check() {
    const bool needed = m_hasTrash && m_hasTrash();
    if (!needed) {
        m_poll.keep(false);
        m_changes.keepOnly({});
        return;
    }
    // Parts no longer wanted are dropped, with what they held.
    const QSet<QString> stalling = stallingMountsWanted();
    bool dropped = false;
    for (auto part = m_parts.begin(); part != m_parts.end();) {
        const bool wanted = part.key().isEmpty() || stalling.contains(part.key());
        dropped = dropped || !wanted;
        part = wanted ? std::next(part) : m_parts.erase(part);
    }
    // What a worker looks at is never watched: a mount that may stall is polled.
    m_poll.keep(m_needsPoll || !stalling.isEmpty());
    if (dropped)
        setPartState({}, m_parts.value({}).state);
    if (m_emptier.isEmptying())
        return;
    lookAt({});
    for (const QString& mount : stalling)
        lookAt(mount);
}

void TrashMonitor::lookAt(const QString& partKey) {
    Part& part = m_parts[partKey];
    if (part.looking) {
        part.lookAgain = true;
        return;
    }
    if (part.emptying)
        return;
    part.looking = true;
    const quint64 generation = m_generation;
    m_work.lookAtTrash(
        placesOf(partKey), m_changes.registrar(), this,
        [this, partKey, generation](const platform::FileWork::TrashLook& look) {
            const auto part = m_parts.find(partKey);
            if (part == m_parts.end())
                return; // no longer wanted
            part->looking = false;
            const bool needed = m_hasTrash && m_hasTrash();
            if (partKey.isEmpty() && needed) {
                m_changes.keepOnly(look.watches.folders);
                // The desktop's count of a Trash that cannot be listed changes unannounced.
                m_needsPoll = look.watches.partial || look.state == platform::TrashState::Unreadable;
            }
            if (!partKey.isEmpty() && !look.folders.isEmpty())
                m_knownStallingMounts.insert(partKey);
            m_poll.keep(needed && (m_needsPoll || m_parts.size() > 1));
            if (generation == m_generation && !m_emptier.isEmptying() && !part->emptying)
                setPartState(partKey, look.state);
            if (std::exchange(part->lookAgain, false) || generation != m_generation)
                lookAt(partKey);
        });
}

void TrashMonitor::setPartState(const QString& partKey, platform::TrashState state) {
    if (state == platform::TrashState::Unreadable) {
        // The home trash cannot be listed: the desktop's count stands in for it. A mount's trash
        // that cannot be read says nothing new.
        if (partKey.isEmpty())
            askForCount();
        return;
    }
    if (m_parts.contains(partKey))
        m_parts[partKey].state = state;
    setFull(std::any_of(m_parts.cbegin(), m_parts.cend(),
                        [](const Part& part) { return part.state == platform::TrashState::HasItems; }));
}

void TrashMonitor::askForCount() {
    // Not on every check: it asks another program.
    if (m_lastScriptCheck && m_clock.secondsSince(*m_lastScriptCheck) <= scriptCheckSpacingSeconds)
        return;
    m_lastScriptCheck = m_clock.monotonicMs();
    const quint64 generation = m_generation;
    m_countScripts.run(ScriptTexts::countTrash(), [this, generation](const std::optional<QString>& answer) {
        // A count taken before the Trash was known to change, or while it is emptied, is stale.
        if (generation != m_generation || m_emptier.isEmptying())
            return;
        if (const std::optional<qint64> count = parseCount(answer))
            setPartState({}, *count > 0 ? platform::TrashState::HasItems : platform::TrashState::Empty);
    });
}

void TrashMonitor::moveToTrash(const QList<QUrl>& urls, std::function<void()> moved) {
    QStringList paths;
    for (const QUrl& url : urls) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    if (paths.isEmpty()) {
        m_sounds.beep();
        if (moved)
            moved();
        return;
    }
    // The sound (or the beep) once every file has gone or stayed.
    struct Batch {
        qsizetype left = 0;
        int moved = 0;
        std::function<void()> done;
    };
    const auto batch = std::make_shared<Batch>(Batch{paths.size(), 0, std::move(moved)});
    ++m_movesRunning;
    for (const QString& path : std::as_const(paths)) {
        m_work.moveToTrash(path, this, [this, batch](const QString& inTrash) {
            if (!inTrash.isEmpty()) {
                ++batch->moved;
                // A trash folder of a mount that may stall, which the Trash now covers.
                const QString part =
                    platform::MountWatch::shared().table().stallingMountOnTheWayTo(inTrash).value_or(
                        QString());
                if (!part.isEmpty())
                    m_knownStallingMounts.insert(part);
                const auto known = m_parts.find(part);
                if (known != m_parts.end())
                    known->state = platform::TrashState::HasItems;
            }
            if (--batch->left > 0)
                return;
            --m_movesRunning;
            if (batch->moved == 0) {
                m_sounds.beep();
            } else {
                playDockSound(QStringLiteral("drag to trash"));
                ++m_generation;
                setFull(true);
                if (m_hasTrash && m_hasTrash())
                    check();
            }
            if (batch->done)
                batch->done();
        });
    }
}

void TrashMonitor::emptyTrash() {
    platform::Alert alert;
    alert.style = platform::Alert::Style::Warning;
    alert.messageText = emptyTrashMessage();
    alert.informativeText = emptyTrashInformativeText();
    alert.buttons = {QStringLiteral("Empty Trash"), QStringLiteral("Cancel")};
    if (m_alerts.runModal(alert) != 0)
        return;
    ++m_generation;
    const qint64 began = platform::Trash::fileClockNs();
    m_scripts.run(ScriptTexts::emptyTrash());
    // The trash folders of mounts that may stall are emptied by their workers; each stays as it
    // was until its emptying has ended, and the look after it decides.
    for (auto part = m_parts.begin(); part != m_parts.end(); ++part) {
        if (part.key().isEmpty() || part->emptying)
            continue;
        part->emptying = true;
        m_work.emptyTrash(placesOf(part.key()), began, this, [this, mount = part.key()](bool) {
            const auto emptied = m_parts.find(mount);
            if (emptied == m_parts.end())
                return;
            emptied->emptying = false;
            ++m_generation;
            lookAt(mount);
        });
    }
    playDockSound(QStringLiteral("empty trash"));
    m_lastScriptCheck.reset();
    // An emptying still running keeps the Trash full until its end.
    if (!m_emptier.isEmptying())
        setPartState({}, platform::TrashState::Empty);
}

void TrashMonitor::emptyingFinished() {
    ++m_generation;
    // Items trashed while it ran are still there; the next look tells.
    if (m_hasTrash && m_hasTrash())
        check();
    else
        setPartState({}, platform::TrashState::Empty);
}

void TrashMonitor::playDockSound(const QString& name) {
    m_sounds.play(name);
}

} // namespace orvik
