#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvik {

class SystemTools;

namespace platform {
class Clock;
class ClockTimer;
class Defaults;
class WindowSystem;
} // namespace platform

// Hides the system Dock while our dock runs and gives it back afterwards. The system Dock is
// never stopped: its auto-hide is turned on with a delay so long that it never comes out, after
// its own auto-hide state and delay were recorded in four keys of our defaults, which are all
// the state there is, and survive the process. Its preferences are read from the
// "com.apple.dock" domain and written only through the defaults tool, after which the system
// Dock is restarted to take them up; a change of the auto-hide flag alone first goes through
// the script runner, which needs no restart. A restart takes the focus away, so the window
// that had it gets it back.
class SystemDock {
public:
    static inline const QString savedKey = QStringLiteral("systemDock.saved");
    static inline const QString autohideKey = QStringLiteral("systemDock.autohide");
    static inline const QString originalDelayKey = QStringLiteral("systemDock.originalDelay");
    static inline const QString originalDelayRecordedKey = QStringLiteral("systemDock.originalDelayRecorded");

    // The delay that hides the system Dock, and the smallest one that counts as hiding it.
    static constexpr double hidingDelay = 1000;
    static constexpr double hiddenThreshold = 999;

    struct Services {
        platform::Defaults* defaults = nullptr;
        SystemTools* tools = nullptr;
        // Where the frontmost window is found and given the focus back.
        platform::WindowSystem* windows = nullptr;
        // For the re-activations after a restart that does not wait.
        platform::Clock* clock = nullptr;
        // Blocks the thread for a number of milliseconds (a restart at quit waits for the Dock).
        std::function<void(int)> sleep;
        // Runs a script text; nothing when it failed (runAppleScript by default).
        std::function<std::optional<QString>(const QString&)> runScript;
        // Windows of this process are never given the focus back.
        qint64 ownProcessId = 0;
    };

    explicit SystemDock(Services services);
    ~SystemDock();
    SystemDock(const SystemDock&) = delete;
    SystemDock& operator=(const SystemDock&) = delete;

    // Over the shared defaults, tools, window system and clock.
    static SystemDock& shared();

    // Hides the system Dock, recording its previous state once.
    void hide();
    // Gives the recorded state back when the system Dock is hidden by us; nothing otherwise.
    // `synchronous` at quit: the focus is given back before this returns.
    void restore(bool synchronous);
    // Restarts the system Dock and gives the focus back to the window that had it.
    void restart(bool synchronous);
    // Asks for the auto-hide state through the script runner; true when that made the change.
    bool setAutohideViaAppleScript(bool autohide);

    // Whether the system Dock is hidden by us ("systemDock.saved").
    bool isSaved() const;

    // The system Dock's defaults file as restore() would leave it, for a termination that the GUI
    // thread cannot carry out; none when the system Dock is not hidden by us or its domain is not
    // saved. The four keys of our own defaults are left as they are: a later start finds the
    // system Dock hidden by us still, and gives back the same state again.
    static std::optional<QByteArray> restoredDomainFile(const platform::Defaults& defaults);

    // Milliseconds after a restart at which the focus is given back: one wait when synchronous,
    // three tries otherwise.
    static constexpr int synchronousReactivationMs = 600;
    static constexpr int reactivationDelaysMs[] = {300, 800, 1500};

private:
    int runDefaults(const QStringList& arguments);
    // Writes the recorded delay back to the system Dock, or deletes its delay when none was
    // recorded, and forgets the record.
    void writeBackRecordedDelay();
    // The window to give the focus back to: the focused one, unless it is ours or there is none.
    std::optional<std::uint32_t> frontmostOtherWindow();
    bool windowExists(std::uint32_t window);
    void activateIfNotFrontmost(std::uint32_t window);

    Services m_services;
    // Pending re-activations; they end with this object.
    std::vector<std::unique_ptr<platform::ClockTimer>> m_reactivations;
};

} // namespace orvik
