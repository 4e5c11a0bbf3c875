#pragma once

#include "app/SharedServices.h"

#include <QObject>

#include <functional>
#include <memory>

namespace orvik {

class CoalescedLoop;
class DockStore;
class DockWindowController;
class SystemDock;
class WindowPreviewController;

namespace platform {
class Defaults;
class Desktops;
class FilePanels;
} // namespace platform

// Start-up and shutdown of the whole program. Start-up loads the store, shows the dock, hides
// the system Dock when asked to, keeps the system Dock in step with the settings (the settings
// loop), creates the shared services in their order and keeps them in step with the dock's
// items and settings (the dock loop), and switches profiles when the active desktop changes.
// Shutdown gives the system Dock back and writes what is still pending.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // What the delegate drives; a null member stands for the process's own.
    struct Services {
        DockStore* store = nullptr;
        platform::Defaults* defaults = nullptr;
        SystemDock* systemDock = nullptr;
        platform::Desktops* desktops = nullptr;
        // Makes and shows the dock window; by default the delegate's own controller.
        std::function<void()> showDock;
        SharedServices services;
    };

    // The running program: the desktop's backends and the shared services.
    explicit AppDelegate(QObject* parent = nullptr);
    explicit AppDelegate(Services services, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The start-up routine, once the application object exists.
    void start();
    // The termination routine: gives the system Dock back, waiting for it, and writes every
    // pending default. Runs at most once, however the program is ended.
    void terminate();

    // What the termination routine did, for the program's last words and exit status.
    struct Ending {
        // Every setting is on disk (a change that still cannot be written has been said).
        bool savedEverything = true;
        // The system Dock was hidden by us when the program ended, and its settings given back.
        bool systemDockWasHidden = false;
        bool systemDockGivenBack = false;
    };
    const Ending& ending() const { return m_ending; }

    // Opens the settings window (or brings it to the front): the one way in, for the tray menu
    // and for a second start of the program. Does nothing visible until an opener is set.
    void openSettings();
    void setSettingsOpener(std::function<void()> opener) { m_settingsOpener = std::move(opener); }

    // Given the system Dock's defaults file as the termination routine would leave it (its path
    // and bytes) whenever that changes, once the system Dock has been hidden by us, so that it can
    // be given back when the GUI thread is stuck at a termination signal. Set before start().
    using LastResortKeeper = std::function<void(const QString& path, const QByteArray& bytes)>;
    void setLastResortKeeper(LastResortKeeper keep) { m_lastResortKeeper = std::move(keep); }

    DockWindowController* dock() const { return m_dock.get(); }

signals:
    // Once per run, right after the dock's first frame is drawn (or a second after start-up
    // when none is drawn by then): what the dock does not need on screen starts here, so it
    // never holds up the first frame.
    void dockOnScreen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void announceDockOnScreen();

    void installPlatformBackends();
    void showDock();
    // The settings loop's work.
    void syncSystemDock();
    void handleSpaceChange();
    void keepLastResort();

    Services m_services;
    bool m_ownBackends = false;
    bool m_terminated = false;
    bool m_dockOnScreen = false;
    std::unique_ptr<platform::Desktops> m_desktops;
    std::unique_ptr<platform::FilePanels> m_filePanels;
    // Before the dock, whose hooks reach it, so it goes after the dock.
    std::unique_ptr<WindowPreviewController> m_windowPreviews;
    std::unique_ptr<DockWindowController> m_dock;
    CoalescedLoop* m_settingsLoop = nullptr;
    CoalescedLoop* m_dockLoop = nullptr;
    std::function<void()> m_settingsOpener;
    LastResortKeeper m_lastResortKeeper;
    bool m_lastResortKept = false;
    Ending m_ending;
};

} // namespace orvik
