#pragma once

#include "platform/AppCatalog.h"
#include "platform/AppMatcher.h"
#include "platform/ProcessTable.h"
#include "platform/WindowSystem.h"
#include "system/RunningApplication.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvik {

class LaunchAnimator;

// The paths of the running regular apps, in launch order. An app runs while it has a managed
// window; it is regular while one of its processes shows a main window in the taskbar. The
// list is recomputed whenever the window manager reports windows appearing, going, changing
// state or focus, and published only when it differs.
//
// Windows go to the apps the dock keeps before any other launcher (see AppMatcher), so a kept
// copy of a launcher, or a launcher of the user's own, is the one tile of its app.
class RunningAppsMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList regularAppPaths READ regularAppPaths NOTIFY regularAppPathsChanged)

public:
    // The paths of the apps the dock keeps, in the dock's order.
    using KeptApps = std::function<QStringList()>;

    // Refreshes once at once, then on every window-system and catalog change. `keptApps` is read
    // at every refresh; without it no app is kept.
    RunningAppsMonitor(platform::WindowSystem& windowSystem, platform::AppCatalog& catalog,
                       const platform::ProcessTable& processes, LaunchAnimator& animator, qint64 ownProcessId,
                       KeptApps keptApps = {}, QObject* parent = nullptr);
    ~RunningAppsMonitor() override;

    // The process-wide monitor over the session's display, created on first use.
    static RunningAppsMonitor& shared();

    // App paths of the running regular apps, this process excluded, earliest launch first (an
    // app whose start time can't be read comes first), each path once.
    const QStringList& regularAppPaths() const { return m_regularAppPaths; }

    // The running app whose path is exactly `path` (no normalisation), whatever kind of
    // windows it shows and including this process; none when nothing runs under that path.
    std::optional<RunningApplication> runningApplicationForPath(const QString& path);

    // Recomputes the list and ends the launch bounce of every app now in it. Called again when
    // the apps the dock keeps change.
    void refresh();

signals:
    void regularAppPathsChanged();

private:
    struct Process;
    QList<Process> readProcesses();
    QString appPathOf(const platform::WindowInfo& window);
    std::optional<qint64> startTimeOf(qint64 pid);
    void rebuildMatcher();
    // Reads the kept apps; when they changed, every window is matched again.
    void followKeptApps();

    struct CachedMatch {
        qint64 pid = 0;
        QString wmInstance;
        QString wmClass;
        QString gtkApplicationId;
        QString kdeDesktopFile;
        QString path;
    };

    platform::WindowSystem& m_windowSystem;
    platform::AppCatalog& m_catalog;
    const platform::ProcessTable& m_processes;
    LaunchAnimator& m_animator;
    const qint64 m_ownProcessId;
    KeptApps m_keptApps;
    QStringList m_keptPaths;
    platform::AppMatcher m_matcher;
    bool m_matcherIsStale = true;
    QHash<std::uint32_t, CachedMatch> m_matches;
    QHash<qint64, std::optional<qint64>> m_startTimes;
    QStringList m_regularAppPaths;
};

} // namespace orvik
