#include "system/RunningAppsMonitor.h"

#include "model/DockItem.h"
#include "model/DockStore.h"
#include "platform/linux/kernel/ProcProcessTable.h"
#include "platform/linux/x11/XcbWindowSystem.h"
#include "system/LaunchAnimator.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <limits>

namespace orvik {

// One process's part of an app: the windows it shows under one app path.
struct RunningAppsMonitor::Process {
    QString path;
    qint64 pid = 0;
    QList<std::uint32_t> windows;
    QList<std::uint32_t> hiddenWindows;
    bool isRegular = false;
};

RunningAppsMonitor::RunningAppsMonitor(platform::WindowSystem& windowSystem, platform::AppCatalog& catalog,
                                       const platform::ProcessTable& processes, LaunchAnimator& animator,
                                       qint64 ownProcessId, KeptApps keptApps, QObject* parent)
    : QObject(parent)
    , m_windowSystem(windowSystem)
    , m_catalog(catalog)
    , m_processes(processes)
    , m_animator(animator)
    , m_ownProcessId(ownProcessId)
    , m_keptApps(std::move(keptApps))
{
    refresh();
    connect(&m_windowSystem, &platform::WindowSystem::windowsChanged, this, &RunningAppsMonitor::refresh);
    connect(&m_windowSystem, &platform::WindowSystem::activeWindowChanged, this,
            &RunningAppsMonitor::refresh);
    connect(&m_catalog, &platform::AppCatalog::changed, this, [this] {
        m_matcherIsStale = true;
        refresh();
    });
}

RunningAppsMonitor::~RunningAppsMonitor() = default;

RunningAppsMonitor& RunningAppsMonitor::shared()
{
    static RunningAppsMonitor* monitor = [] {
        platform::WindowSystem* windowSystem = platform::WindowSystem::installed();
        if (!windowSystem) {
            // Our own connection to $DISPLAY; without a display it simply lists nothing.
            windowSystem = new platform::XcbWindowSystem;
            platform::WindowSystem::setShared(windowSystem);
        }
        static platform::ProcProcessTable processes;
        return new RunningAppsMonitor(*windowSystem, platform::AppCatalog::shared(), processes,
                                      LaunchAnimator::shared(), QCoreApplication::applicationPid(), [] {
                                          QStringList paths;
                                          for (const DockItem& item : DockStore::shared().items()) {
                                              if (const DockItem::Kind::App* app = item.kind.asApp())
                                                  paths.append(app->path);
                                          }
                                          return paths;
                                      });
    }();
    return *monitor;
}

void RunningAppsMonitor::followKeptApps()
{
    if (!m_keptApps)
        return;
    QStringList kept = m_keptApps();
    if (kept != m_keptPaths) {
        m_keptPaths = std::move(kept);
        m_matcherIsStale = true;
    }
}

void RunningAppsMonitor::rebuildMatcher()
{
    const QList<platform::AppEntry> installed = m_catalog.applications();
    QHash<QString, qsizetype> installedIndex;
    for (qsizetype i = 0; i < installed.size(); ++i)
        installedIndex.insert(installed[i].path, i);
    QList<platform::AppEntry> kept;
    for (const QString& path : std::as_const(m_keptPaths)) {
        if (const auto found = installedIndex.constFind(path); found != installedIndex.cend()) {
            kept.append(installed[*found]);
        } else if (std::optional<platform::AppEntry> entry = m_catalog.entryForPath(path)) {
            // A launcher outside the applications folders, or shadowed there: the kept path is
            // the one its windows report to.
            entry->path = path;
            kept.append(*entry);
        }
    }
    m_matcher = platform::AppMatcher(installed, kept);
    m_matches.clear();
    m_matcherIsStale = false;
}

QString RunningAppsMonitor::appPathOf(const platform::WindowInfo& window)
{
    // The catalogue is read on a worker; until it has been, windows match no app, and they are
    // matched again when it arrives (changed()).
    if (m_matcherIsStale)
        rebuildMatcher();
    // A window keeps its app unless what it tells about itself changes.
    auto cached = m_matches.find(window.id);
    if (cached != m_matches.end() && cached->pid == window.pid && cached->wmInstance == window.wmInstance &&
        cached->wmClass == window.wmClass && cached->gtkApplicationId == window.gtkApplicationId &&
        cached->kdeDesktopFile == window.kdeDesktopFile)
        return cached->path;
    const QString path = m_matcher.match(window, m_processes).path;
    m_matches.insert(window.id, CachedMatch{window.pid, window.wmInstance, window.wmClass,
                                            window.gtkApplicationId, window.kdeDesktopFile, path});
    return path;
}

std::optional<qint64> RunningAppsMonitor::startTimeOf(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    auto cached = m_startTimes.constFind(pid);
    if (cached != m_startTimes.constEnd())
        return *cached;
    const std::optional<qint64> start = m_processes.startTimeMs(pid);
    m_startTimes.insert(pid, start);
    return start;
}

QList<RunningAppsMonitor::Process> RunningAppsMonitor::readProcesses()
{
    followKeptApps();
    const QList<platform::WindowInfo> windows = m_windowSystem.windows();

    QList<Process> processes;
    QHash<QPair<QString, qint64>, qsizetype> indexOf;
    QSet<std::uint32_t> presentWindows;
    QSet<qint64> presentPids;
    for (const platform::WindowInfo& window : windows) {
        presentWindows.insert(window.id);
        presentPids.insert(window.pid);
        const QString path = appPathOf(window);
        if (path.isEmpty())
            continue;
        const QPair<QString, qint64> key(path, window.pid);
        auto found = indexOf.constFind(key);
        qsizetype index = 0;
        if (found == indexOf.constEnd()) {
            index = processes.size();
            indexOf.insert(key, index);
            processes.append(Process{path, window.pid, {}, {}, false});
        } else {
            index = *found;
        }
        Process& process = processes[index];
        process.windows.append(window.id);
        if (window.hidden)
            process.hiddenWindows.append(window.id);
        process.isRegular = process.isRegular || window.countsAsRegular();
    }

    // Forget windows and processes that are gone, so a reused id is looked at afresh.
    for (auto it = m_matches.begin(); it != m_matches.end();)
        it = presentWindows.contains(it.key()) ? std::next(it) : m_matches.erase(it);
    for (auto it = m_startTimes.begin(); it != m_startTimes.end();)
        it = presentPids.contains(it.key()) ? std::next(it) : m_startTimes.erase(it);
    return processes;
}

void RunningAppsMonitor::refresh()
{
    struct Candidate {
        qint64 startTime;
        QString path;
    };
    QList<Candidate> candidates;
    for (const Process& process : readProcesses()) {
        if (!process.isRegular || process.pid == m_ownProcessId)
            continue;
        // An undated process counts as the earliest of all.
        candidates.append(
            {startTimeOf(process.pid).value_or(std::numeric_limits<qint64>::min()), process.path});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.startTime < b.startTime; });

    QStringList paths;
    QSet<QString> seen;
    for (const Candidate& candidate : std::as_const(candidates)) {
        if (!seen.contains(candidate.path)) {
            seen.insert(candidate.path);
            paths.append(candidate.path);
        }
    }

    if (paths != m_regularAppPaths) {
        m_regularAppPaths = paths;
        emit regularAppPathsChanged();
    }

    const QSet<QString> bouncing = m_animator.launching();
    for (const QString& path : bouncing) {
        if (m_regularAppPaths.contains(path))
            m_animator.stop(path);
    }
}

std::optional<RunningApplication> RunningAppsMonitor::runningApplicationForPath(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    QList<qint64> pids;
    QList<std::uint32_t> windows;
    QList<std::uint32_t> hiddenWindows;
    bool isRegular = false;
    for (const Process& process : readProcesses()) {
        if (process.path != path)
            continue;
        pids.append(process.pid);
        windows.append(process.windows);
        hiddenWindows.append(process.hiddenWindows);
        isRegular = isRegular || process.isRegular;
    }
    if (windows.isEmpty())
        return std::nullopt;
    return RunningApplication(path, pids, windows, hiddenWindows, isRegular, &m_windowSystem);
}

} // namespace orvik
