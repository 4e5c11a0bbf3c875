#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/MenuBarExtra.h"
#include "model/DockStore.h"
#include "platform/AppCatalog.h"
#include "platform/Background.h"
#include "platform/LogCategories.h"
#include "platform/XdgEnvironment.h"
#include "platform/files/Defaults.h"
#include "platform/folders/MountTable.h"
#include "platform/linux/dbus/DockBusService.h"
#include "platform/linux/dbus/PortalAppearance.h"
#include "platform/linux/dbus/SessionBusLoss.h"
#include "platform/linux/filework/MountFileWork.h"
#include "platform/linux/gio/GioDesktop.h"
#include "platform/linux/gio/GioWarmUp.h"
#include "platform/linux/kernel/InstanceLock.h"
#include "platform/linux/kernel/TerminationSignals.h"
#include "platform/linux/x11/DisplayLoss.h"
#include "platform/linux/x11/X11Session.h"
#include "platform/linux/x11/XcbTrayColors.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/frame/SettingsWindowController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace orvik;

namespace {

// How long `orvik --settings` waits for a dock that holds the lock but is still starting.
constexpr int settingsRequestTimeoutMs = 5000;

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// The last words of a dock whose display went away: what the termination routine could do.
QString displayLostLine(const QByteArray& display, const AppDelegate::Ending& ending)
{
    QString line = QStringLiteral("orvik: the connection to the X11 display \"%1\" broke; ")
                       .arg(QString::fromLocal8Bit(display));
    if (ending.savedEverything) {
        line += ending.systemDockWasHidden ? QStringLiteral("the settings were saved and the system Dock's "
                                                            "settings given back")
                                           : QStringLiteral("the settings were saved");
    } else {
        line += ending.systemDockGivenBack ? QStringLiteral("the system Dock's settings were given back, but "
                                                            "not every setting could be saved")
                                           : QStringLiteral("not every setting could be saved");
        if (ending.systemDockWasHidden && !ending.systemDockGivenBack)
            line += QStringLiteral(", nor the system Dock's settings given back");
    }
    return line + QStringLiteral("; the dock stops now\n");
}

// A second start with --settings: the dock that runs is asked to open its settings window.
int askRunningDockForSettings()
{
    switch (platform::DockBusService::requestOpenSettings(settingsRequestTimeoutMs)) {
    case platform::DockBusService::Request::answered:
        return 0;
    case platform::DockBusService::Request::waiting:
        // The request waits in the dock's queue, which a stopped or busy dock reads later.
        print(stderr, QStringLiteral("orvik: the running dock has not answered within %1 s; its settings "
                                     "window opens when it does\n")
                          .arg(settingsRequestTimeoutMs / 1000));
        return 1;
    case platform::DockBusService::Request::notDelivered:
        break;
    }
    print(stderr, QStringLiteral("orvik: the running dock did not answer the request to open its "
                                 "settings window\n"));
    return 1;
}

// Any other second start is told about the dock that runs, as far as it knows where and which.
int sayADockRuns(const std::optional<QString>& holderDisplay, const std::optional<qint64>& holderProcessId)
{
    // The lock is the user's, whatever the display: two docks of one user would keep the same
    // settings.
    QString holder;
    if (holderDisplay)
        holder += QStringLiteral(", on display %1").arg(*holderDisplay);
    if (holderProcessId)
        holder += QStringLiteral(" (process %1)").arg(*holderProcessId);
    print(stderr,
          QStringLiteral("orvik: a dock is already running for this user%1; one runs at a time, as every "
                         "dock of the user keeps the same settings; \"orvik --settings\" opens its "
                         "settings window\n")
              .arg(holder));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Before Qt, GLib or the lock read them.
    platform::XdgEnvironment::ignoreRelativePaths();
    platform::XdgEnvironment::leaveOutDataFolders(
        [mounts = platform::MountTable::current()](const QByteArray& folder) {
            return mounts.leadsOntoStallingMountNative(folder);
        });
    keepPictureReadersQuiet();

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine line = CommandLine::parse(arguments);
    switch (line.action) {
    case CommandLine::Action::showHelp:
        print(stdout, CommandLine::helpText());
        return 0;
    case CommandLine::Action::showVersion:
        print(stdout, CommandLine::versionText());
        return 0;
    case CommandLine::Action::refuse:
        print(stderr, QStringLiteral("orvik: %1\n\n").arg(line.error) + CommandLine::helpText());
        return CommandLine::usageExitCode;
    case CommandLine::Action::runDock:
        break;
    }

    // One dock per user, settled before any stored file is read or written.
    const platform::InstanceLock lock(platform::InstanceLock::lockPath(), qEnvironmentVariable("DISPLAY"));
    if (lock.state() == platform::InstanceLock::State::held) {
        if (!line.openSettings)
            return sayADockRuns(lock.holderDisplay(), lock.holderProcessId());
        // The bus is reached through Qt.
        QCoreApplication app(argc, argv);
        return askRunningDockForSettings();
    }
    if (lock.state() == platform::InstanceLock::State::failed)
        print(stderr, QStringLiteral("orvik: no private runtime folder for the single-instance lock; "
                                     "a second dock would be stopped only on the same session bus\n"));

    // Qt would abort without a display; say why instead.
    platform::X11Session session = platform::X11Session::checkCurrent();
    if (!session.usable) {
        print(stderr, session.problem + QLatin1Char('\n'));
        return 1;
    }
    // Before the display is reached, so the two overlap.
    const platform::GioWarmUp gioWarmUp;

    // Asked for on our own command line rather than in the environment, which the apps the
    // dock starts inherit.
    std::vector<char*> qtArguments(argv, argv + argc);
    char platformOption[] = "-platform";
    char xcbPlatform[] = "xcb";
    if (session.forceXcb)
        qtArguments.insert(qtArguments.begin() + 1, {platformOption, xcbPlatform});
    int qtArgumentCount = static_cast<int>(qtArguments.size());
    qtArguments.push_back(nullptr);

    QApplication app(qtArgumentCount, qtArguments.data());
    // Qt's connection is up: the check's may go without leaving the server clientless.
    session.release();
    QApplication::setApplicationName(QStringLiteral("Orvik"));
    QApplication::setOrganizationName(QStringLiteral("Orvik"));
    QApplication::setApplicationVersion(QStringLiteral(ORVIK_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("orvik"));
    QApplication::setQuitOnLastWindowClosed(false);

    // One dock per session bus as well, settled before any stored file is read: a dock that keeps
    // its lock in another folder (its runtime folder differs, or is unset) holds the bus name.
    // Two that start at once are told apart by the bus, which gives the name to one alone.
    platform::DockBusService busService;
    if (busService.publish() == platform::DockBusService::Claim::anotherDock)
        return platform::endProgram(
            line.openSettings ? askRunningDockForSettings()
                              : sayADockRuns(std::nullopt, platform::DockBusService::ownerProcessId()));

    // The tray menu, the file panels and the alerts the dock opens look like the settings window.
    SettingsStyle::applyToApplication();

    // A termination signal quits through the event loop like "Quit" does, so the system Dock
    // is given back and the settings are written.
    platform::TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &platform::TerminationSignals::terminationRequested, &app,
                     &QApplication::quit);

    platform::Defaults::shared();
    platform::useGioDesktop();
    platform::useFileWorkers();
    // The installed apps are read on a worker from here on, while the dock is being built.
    platform::AppCatalog::shared();

    AppDelegate delegate;
    delegate.setSettingsOpener([] { SettingsWindowController::shared().open(); });
    QObject::connect(&app, &QApplication::aboutToQuit, &delegate, &AppDelegate::terminate);
    // After the termination routine, which the connection above runs first.
    QObject::connect(&app, &QApplication::aboutToQuit,
                     [] { platform::TerminationSignals::setTerminationDone(); });
    delegate.setLastResortKeeper([](const QString& path, const QByteArray& bytes) {
        platform::TerminationSignals::setLastResortFile(path, bytes,
                                                        QStringLiteral("the system Dock's settings"));
    });
    delegate.start();

    // A display that goes away ends the dock as a termination signal would, with one line, and
    // status 1. Qt would otherwise end the process at once, before anything is saved.
    platform::DisplayLoss::watch([&delegate] {
        delegate.terminate();
        platform::TerminationSignals::setTerminationDone();
        print(stderr, displayLostLine(qgetenv("DISPLAY"), delegate.ending()));
        std::fflush(nullptr);
        // Neither the event loop nor the objects' ends can run without the display.
        ::_exit(1);
    });

    // The tray icon waits until the dock is on screen: it talks to the session bus, which the
    // first frame does not need. A request for the settings window that came with the bus name
    // is read once the event loop runs.
    std::optional<MenuBarExtra> menuBar;
    QObject::connect(&busService, &platform::DockBusService::openSettingsRequested, &delegate,
                     &AppDelegate::openSettings);
    QObject::connect(&delegate, &AppDelegate::dockOnScreen, &delegate, [&menuBar, &delegate] {
        menuBar.emplace(
            DockStore::shared(), [&delegate] { delegate.openSettings(); }, [] { QApplication::quit(); },
            platform::XcbTrayColors::shared(), platform::PortalAppearance::shared());
    });
    // A session bus that goes away takes what comes over it, not the dock.
    std::optional<platform::SessionBusLoss> busLoss;
    QObject::connect(&delegate, &AppDelegate::dockOnScreen, &delegate, [&busService, &busLoss] {
        if (!busService.isPublished())
            return;
        busLoss.emplace();
        QObject::connect(&*busLoss, &platform::SessionBusLoss::lost, [] {
            print(stderr,
                  QStringLiteral("orvik: the session bus went away; the dock runs on without its tray "
                                 "icon, badges, now playing, notifications and \"orvik --settings\"\n"));
        });
    });

    if (line.openSettings)
        QMetaObject::invokeMethod(&delegate, &AppDelegate::openSettings, Qt::QueuedConnection);

    const int status = app.exec();
    // A change that could not be written has been said; the status says it too. Workers still
    // drawing or reading get a moment to end before anything is destroyed under them.
    return platform::endProgram(delegate.ending().savedEverything ? status : 1);
}
