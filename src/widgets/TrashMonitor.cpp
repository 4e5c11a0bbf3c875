#include "widgets/TrashMonitor.h"

#include "model/DockStore.h"
#include "platform/Alerts.h"
#include "platform/Background.h"
#include "platform/Sounds.h"
#include "platform/linux/qt/MessageBoxAlerts.h"
#include "platform/linux/themes/CanberraSounds.h"
#include "system/ScriptRunner.h"
#include "system/ScriptTexts.h"

#include <QMetaObject>

#include <algorithm>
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
    : QObject(parent)
    , m_clock(clock)
    , m_sounds(sounds)
    , m_alerts(alerts)
    , m_scripts(scripts)
    , m_trash(std::move(trash))
    , m_emptier(emptier)
    , m_hasTrash(std::move(hasTrash))
    , m_changes(clock, [this](const QSet<QString>&) { check(); })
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
        ScriptRunner::shared(), platform::Trash(), platform::TrashEmptier::shared(), [] {
            const QList<DockItem>& items = DockStore::shared().items();
            return std::any_of(items.begin(), items.end(),
                               [](const DockItem& item) { return item.kind.isTrash(); });
        });
    return *monitor;
}

QString TrashMonitor::emptyTrashMessage() {
    return QStringLiteral("Are you sure you want to permanently erase the items in the Trash?");
}

QString TrashMonitor::emptyTrashInformativeText() {
    return QStringLiteral("You can't undo this action.");
}

void TrashMonitor::setFull(bool full) {
    if (m_isFull == full)
        return;
    m_isFull = full;
    emit isFullChanged(m_isFull);
}

TrashMonitor::Look TrashMonitor::look(const platform::Trash& trash,
                                      const platform::FolderWatch::Registrar& registrar) {
    Look look;
    // The watches first, so that a change made while the Trash is read is reported after it.
    const platform::Trash::Places places = trash.changePlaces();
    for (const QString& folder : places.folders)
        look.watches.add(registrar.add(folder));
    for (const QString& root : places.mountRoots) {
        // Arrivals by name are seen only on the root itself, and only when every change is
        // reported there; a watch short of that is let go, and the poll follows the root.
        const platform::FolderWatch::Added added = registrar.addForNames(root, places.names);
        const bool whole = added.coverage == platform::FolderWatch::Coverage::full;
        look.watches.add(whole ? added : platform::FolderWatch::Added());
    }
    look.state = trash.state();
    return look;
}

void TrashMonitor::check() {
    const bool needed = m_hasTrash && m_hasTrash();
    m_poll.keep(needed && m_needsPoll);
    if (!needed) {
        m_changes.keepOnly({});
        return;
    }
    if (m_emptier.isEmptying())
        return;
    if (m_checking) {
        m_checkAgain = true;
        return;
    }
    m_checking = true;
    const quint64 generation = m_generation;
    platform::runInBackground(
        this, [trash = m_trash, registrar = m_changes.registrar()] { return look(trash, registrar); },
        [this, generation](Look look) {
            m_checking = false;
            if (m_hasTrash && m_hasTrash()) {
                m_changes.keepOnly(look.watches.folders);
                // The desktop's count of a Trash that cannot be listed changes unannounced.
                m_needsPoll = look.watches.partial || look.state == platform::Trash::State::Unreadable;
                m_poll.keep(m_needsPoll);
            }
            if (generation == m_generation && !m_emptier.isEmptying())
                apply(look.state);
            if (std::exchange(m_checkAgain, false) || generation != m_generation)
                check();
        });
}

void TrashMonitor::apply(platform::Trash::State state) {
    switch (state) {
    case platform::Trash::State::Empty:
        setFull(false);
        return;
    case platform::Trash::State::HasItems:
        setFull(true);
        return;
    case platform::Trash::State::Unreadable:
        break;
    }
    // The Trash cannot be listed directly: ask the desktop for its count, but not on every check.
    if (m_lastScriptCheck && m_clock.secondsSince(*m_lastScriptCheck) <= scriptCheckSpacingSeconds)
        return;
    m_lastScriptCheck = m_clock.monotonicMs();
    const quint64 generation = m_generation;
    m_countScripts.run(ScriptTexts::countTrash(), [this, generation](const std::optional<QString>& answer) {
        // A count taken before the Trash was known to change, or while it is emptied, is stale.
        if (generation != m_generation || m_emptier.isEmptying())
            return;
        if (const std::optional<qint64> count = parseCount(answer))
            setFull(*count > 0);
    });
}

void TrashMonitor::moveToTrash(const QList<QUrl>& urls) {
    int moved = 0;
    for (const QUrl& url : urls) {
        if (url.isLocalFile() && m_trash.moveToTrash(url.toLocalFile()))
            ++moved;
    }
    if (moved == 0) {
        m_sounds.beep();
        return;
    }
    playDockSound(QStringLiteral("drag to trash"));
    ++m_generation;
    setFull(true);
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
    m_scripts.run(ScriptTexts::emptyTrash());
    playDockSound(QStringLiteral("empty trash"));
    m_lastScriptCheck.reset();
    // An emptying still running keeps the Trash full until its end.
    if (!m_emptier.isEmptying())
        setFull(false);
}

void TrashMonitor::emptyingFinished() {
    ++m_generation;
    // Items trashed while it ran are still there; the next look tells.
    if (m_hasTrash && m_hasTrash())
        check();
    else
        setFull(false);
}

void TrashMonitor::playDockSound(const QString& name) {
    m_sounds.play(name);
}

} // namespace orvik
