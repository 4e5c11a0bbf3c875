#pragma once

#include "model/WidgetKind.h"
#include "platform/AppCatalog.h"
#include "platform/AppOpener.h"
#include "platform/Clock.h"
#include "platform/folders/FileWork.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace orvik {

class LaunchAnimator;
class RunningAppsMonitor;

// Opens apps, files and URLs for the dock: a tap on an app tile, files dropped on one, the
// options popover's "Open", a tap on a widget tile and the settings window's pane links.
class AppLauncher : public QObject {
    Q_OBJECT

public:
    // The bundle id of the player of the current now-playing track ("com.spotify.client" or
    // "com.apple.Music"); empty when there is no track.
    using PlayerSource = std::function<QString()>;
    // Told of a launcher the opener refused, with why.
    using RefusalNotice = std::function<void(const QString& path, platform::LauncherTrust trust)>;

    // The URL scheme of the other platform's settings panes that some callers still pass.
    static constexpr char settingsPaneScheme[] = "x-apple.systempreferences";

    // How long openFirstExisting() waits to be told which paths exist; a path not told by then
    // counts as missing.
    static constexpr int lookMs = 3000;

    // `files` tells which paths exist.
    AppLauncher(platform::AppOpener& opener, platform::AppCatalog& catalog, RunningAppsMonitor& monitor,
                LaunchAnimator& animator, platform::Clock& clock,
                platform::FileWork& files = platform::FileWork::shared(), QObject* parent = nullptr);
    ~AppLauncher() override;

    // The process-wide launcher over the shared monitor, animator and catalog.
    static AppLauncher& shared();

    // Where the now-playing tap learns the current player; without one it opens the default
    // music player.
    void setPlayerSource(PlayerSource source) { m_playerSource = std::move(source); }
    // Who tells the user of a launcher that is not started because it is not trusted (the
    // shared launcher: LauncherRefusals); unset, nobody.
    void setRefusalNotice(RefusalNotice notice) { m_refusalNotice = std::move(notice); }

    // Starts the app of `path` and brings it to the front. Its tile bounces unless the app is
    // among the running regular apps; an app that runs already is activated, never started a
    // second time. A failed start ends the bounce; a launcher refused as untrusted is also told
    // of (see setRefusalNotice()).
    void launch(const QString& path);
    // Opens `urls` with the app of `appPath`, with the same bounce rule. Failures are not
    // reported, but for a refused launcher; a bounce then lasts its full time.
    void openFiles(const QList<QUrl>& urls, const QString& appPath);
    // Launches the first path that exists, once FileWork has told (within lookMs); nothing when
    // none does.
    void openFirstExisting(const QStringList& paths);
    // Opens the URL `text` spells; nothing when it spells none. A settings-pane URL opens the
    // desktop's matching settings tool when there is one, else it is only recorded.
    void openURLString(const QString& text);
    // The tap action of a widget tile.
    void performWidgetAction(WidgetKind kind);

    // Settings-pane URLs asked for that this desktop has no counterpart of, oldest first.
    const QStringList& ignoredSettingsPanes() const { return m_ignoredSettingsPanes; }

    // The apps a widget tap opens, as desktop ids tried in order; empty for the kinds whose tap
    // opens no app here.
    static QStringList widgetAppCandidates(WidgetKind kind);
    // The desktop ids of the settings tools that stand for a settings-pane URL, tried in order.
    static QStringList settingsPaneCandidates(const QString& url);

private:
    void openFirstInstalled(const QStringList& desktopIds);
    void tellRefusal(const QString& path, const platform::LaunchOutcome& outcome);
    QString currentPlayerPath();

    platform::AppOpener& m_opener;
    platform::AppCatalog& m_catalog;
    RunningAppsMonitor& m_monitor;
    LaunchAnimator& m_animator;
    platform::Clock& m_clock;
    platform::FileWork& m_files;
    PlayerSource m_playerSource;
    RefusalNotice m_refusalNotice;
    // Starts asked for and not yet seen running, by path, with when they were asked for: a
    // second tap while an app is still starting must not start it twice.
    QHash<QString, qint64> m_pendingStarts;
    QStringList m_ignoredSettingsPanes;
};

} // namespace orvik
