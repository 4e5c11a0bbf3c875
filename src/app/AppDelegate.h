#pragma once

#include <QObject>

#include <memory>

namespace orvik {

class DockStore;
class DockWindowController;

namespace platform {
class Desktops;
class FilePanels;
} // namespace platform

// Start-up and shutdown of the whole program: installs the desktop's backends, loads the
// store, shows the dock, creates the shared services in their order and keeps them in step
// with the store, and switches profiles when the active desktop changes.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // Runs the start-up steps once the application object exists.
    void start();

    DockWindowController* dock() const { return m_dock.get(); }

private:
    void installPlatformBackends();
    void createSharedServices();
    // Refreshes the services that read the items or settings; several changes within one
    // turn of the event loop cause one refresh.
    void scheduleServiceRefresh();
    void refreshServices();
    void onDesktopChanged();

    std::unique_ptr<platform::Desktops> m_desktops;
    std::unique_ptr<platform::FilePanels> m_filePanels;
    std::unique_ptr<DockWindowController> m_dock;
    bool m_refreshQueued = false;
};

} // namespace orvik
