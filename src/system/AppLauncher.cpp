#include "system/AppLauncher.h"

#include "platform/linux/gio/GioAppCatalog.h"
#include "platform/linux/gio/GioAppOpener.h"
#include "system/LaunchAnimator.h"
#include "system/LauncherRefusals.h"
#include "system/RunningAppsMonitor.h"

#include <QPointer>

namespace orvik {

namespace {

struct PaneCandidates {
    const char* url;
    QStringList desktopIds;
};

const QList<PaneCandidates>& settingsPanes()
{
    static const QList<PaneCandidates> panes = {
        {"x-apple.systempreferences:com.apple.Battery-Settings.extension",
         {QStringLiteral("gnome-power-panel.desktop"), QStringLiteral("kcm_powerdevilprofilesconfig.desktop"),
          QStringLiteral("xfce4-power-manager-settings.desktop")}},
        {"x-apple.systempreferences:com.apple.BluetoothSettings",
         {QStringLiteral("gnome-bluetooth-panel.desktop"), QStringLiteral("kcm_bluetooth.desktop"),
          QStringLiteral("blueman-manager.desktop")}},
        {"x-apple.systempreferences:com.apple.settings.Storage",
         {QStringLiteral("org.gnome.baobab.desktop"), QStringLiteral("org.kde.filelight.desktop")}},
    };
    return panes;
}

const QString spotifyBundleId = QStringLiteral("com.spotify.client");

} // namespace

AppLauncher::AppLauncher(platform::AppOpener& opener, platform::AppCatalog& catalog,
                         RunningAppsMonitor& monitor, LaunchAnimator& animator, platform::Clock& clock,
                         platform::FileWork& files, QObject* parent)
    : QObject(parent)
    , m_opener(opener)
    , m_catalog(catalog)
    , m_monitor(monitor)
    , m_animator(animator)
    , m_clock(clock)
    , m_files(files)
{
    // An app seen running has finished starting.
    connect(&m_monitor, &RunningAppsMonitor::regularAppPathsChanged, this, [this] {
        for (const QString& path : m_monitor.regularAppPaths())
            m_pendingStarts.remove(path);
    });
}

AppLauncher::~AppLauncher() = default;

AppLauncher& AppLauncher::shared()
{
    static AppLauncher* launcher = [] {
        platform::AppCatalog& catalog = platform::AppCatalog::shared();
        static platform::GioAppOpener opener(catalog);
        auto* shared = new AppLauncher(opener, catalog, RunningAppsMonitor::shared(),
                                       LaunchAnimator::shared(), platform::Clock::system());
        shared->setRefusalNotice([](const QString& path, platform::LauncherTrust trust) {
            LauncherRefusals::shared().tell(LauncherRefusals::Act::start, {{path, trust}});
        });
        return shared;
    }();
    return *launcher;
}

void AppLauncher::launch(const QString& path)
{
    if (!m_monitor.regularAppPaths().contains(path))
        m_animator.startBouncing(path);

    if (const std::optional<RunningApplication> running = m_monitor.runningApplicationForPath(path)) {
        running->activate();
        return;
    }

    const qint64 now = m_clock.monotonicMs();
    const auto pending = m_pendingStarts.constFind(path);
    if (pending != m_pendingStarts.constEnd() && now - *pending < LaunchAnimator::bounceDurationMs)
        return;
    m_pendingStarts.insert(path, now);

    QPointer<AppLauncher> self(this);
    m_opener.openApp(path, {}, [self, path](platform::LaunchOutcome outcome) {
        if (outcome.started || !self)
            return;
        self->m_pendingStarts.remove(path);
        self->m_animator.stop(path);
        self->tellRefusal(path, outcome);
    });
}

void AppLauncher::openFiles(const QList<QUrl>& urls, const QString& appPath)
{
    if (!m_monitor.regularAppPaths().contains(appPath))
        m_animator.startBouncing(appPath);
    QPointer<AppLauncher> self(this);
    m_opener.openApp(appPath, urls, [self, appPath](platform::LaunchOutcome outcome) {
        if (self)
            self->tellRefusal(appPath, outcome);
    });
}

void AppLauncher::tellRefusal(const QString& path, const platform::LaunchOutcome& outcome)
{
    // A launcher that is gone or no launcher at all fails like any start, unseen.
    if (outcome.refused() && outcome.trust != platform::LauncherTrust::notALauncher && m_refusalNotice)
        m_refusalNotice(path, outcome.trust);
}

void AppLauncher::openFirstExisting(const QStringList& paths)
{
    QStringList candidates = paths;
    candidates.removeAll(QString());
    candidates.removeDuplicates();
    platform::FileWork::gather<platform::FileWork::Presence>(
        candidates, lookMs, this,
        [this, candidates](auto answered) { m_files.findPresence(candidates, this, std::move(answered)); },
        [this, candidates](const QHash<QString, platform::FileWork::Presence>& presence) {
            for (const QString& path : candidates) {
                if (presence.value(path).exists) {
                    launch(path);
                    return;
                }
            }
        });
}

void AppLauncher::openFirstInstalled(const QStringList& desktopIds)
{
    QStringList paths;
    for (const QString& id : desktopIds) {
        if (const std::optional<platform::AppEntry> entry = m_catalog.entryForDesktopId(id))
            paths.append(entry->path);
    }
    openFirstExisting(paths);
}

void AppLauncher::openURLString(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    if (url.scheme() == QLatin1String(settingsPaneScheme)) {
        const QStringList candidates = settingsPaneCandidates(text);
        QStringList paths;
        for (const QString& id : candidates) {
            if (const std::optional<platform::AppEntry> entry = m_catalog.entryForDesktopId(id))
                paths.append(entry->path);
        }
        if (paths.isEmpty()) {
            m_ignoredSettingsPanes.append(text);
            return;
        }
        openFirstExisting(paths);
        return;
    }
    m_opener.openUrl(url);
}

QString AppLauncher::currentPlayerPath()
{
    const QString bundleId = m_playerSource ? m_playerSource() : QString();
    if (bundleId == spotifyBundleId) {
        for (const QString& id :
             {QStringLiteral("spotify.desktop"), QStringLiteral("com.spotify.Client.desktop")}) {
            if (const std::optional<platform::AppEntry> entry = m_catalog.entryForDesktopId(id))
                return entry->path;
        }
        return {};
    }
    // The music player is whichever app the user opens music files with.
    return m_catalog.defaultAppPathForMimeType(QStringLiteral("audio/mpeg"));
}

void AppLauncher::performWidgetAction(WidgetKind kind)
{
    if (kind == WidgetKind::nowPlaying) {
        const QString path = currentPlayerPath();
        if (!path.isEmpty())
            launch(path);
        return;
    }
    switch (kind) {
    case WidgetKind::battery:
        openURLString(QStringLiteral("x-apple.systempreferences:com.apple.Battery-Settings.extension"));
        return;
    case WidgetKind::bluetooth:
        openURLString(QStringLiteral("x-apple.systempreferences:com.apple.BluetoothSettings"));
        return;
    case WidgetKind::disk:
        openURLString(QStringLiteral("x-apple.systempreferences:com.apple.settings.Storage"));
        return;
    default:
        break;
    }
    const QStringList candidates = widgetAppCandidates(kind);
    if (!candidates.isEmpty())
        openFirstInstalled(candidates);
}

QStringList AppLauncher::widgetAppCandidates(WidgetKind kind)
{
    switch (kind) {
    case WidgetKind::clock:
    case WidgetKind::worldClock:
        return {QStringLiteral("org.gnome.clocks.desktop"), QStringLiteral("org.kde.kclock.desktop")};
    case WidgetKind::date:
    case WidgetKind::nextEvent:
        return {QStringLiteral("org.gnome.Calendar.desktop"),
                QStringLiteral("org.kde.merkuro.calendar.desktop"),
                QStringLiteral("org.kde.korganizer.desktop")};
    case WidgetKind::cpu:
    case WidgetKind::network:
    case WidgetKind::memory:
        return {QStringLiteral("org.gnome.SystemMonitor.desktop"),
                QStringLiteral("gnome-system-monitor.desktop"),
                QStringLiteral("org.kde.plasma-systemmonitor.desktop"),
                QStringLiteral("xfce4-taskmanager.desktop")};
    case WidgetKind::weather:
        return {QStringLiteral("org.gnome.Weather.desktop"), QStringLiteral("org.kde.kweather.desktop")};
    case WidgetKind::battery:
    case WidgetKind::bluetooth:
    case WidgetKind::disk:
    case WidgetKind::nowPlaying:
    case WidgetKind::pomodoro:
    case WidgetKind::quickToggles:
    case WidgetKind::findMy:
    case WidgetKind::shelf:
        return {};
    }
    return {};
}

QStringList AppLauncher::settingsPaneCandidates(const QString& url)
{
    for (const PaneCandidates& pane : settingsPanes()) {
        if (url == QLatin1String(pane.url))
            return pane.desktopIds;
    }
    return {};
}

} // namespace orvik
