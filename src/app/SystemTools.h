#pragma once

#include <QString>
#include <QStringList>

namespace orvik {

namespace platform {
class Defaults;
}

// The two tools the system Dock is driven with, "/usr/bin/defaults" and "/usr/bin/killall".
// This desktop has no such Dock: its preferences are the "com.apple.dock" domain of our own
// defaults, and this stand-in understands exactly the command lines the dock sends and applies
// them to that domain. Nothing is ever executed, so no real process named "Dock" can be
// signalled and no program of that name is looked up.
class SystemTools {
public:
    static inline const QString defaultsTool = QStringLiteral("/usr/bin/defaults");
    static inline const QString killallTool = QStringLiteral("/usr/bin/killall");

    explicit SystemTools(platform::Defaults& defaults);
    virtual ~SystemTools() = default;

    // The tools over the shared defaults.
    static SystemTools& shared();

    // Runs one command line and gives its exit status: 0 when done, 1 when the tool refused it
    // (a value it cannot read, a key to delete that is not there), -1 for a command line this
    // stand-in does not know, which is as if the tool could not be started.
    virtual int run(const QString& executable, const QStringList& arguments);

    // How many times the system Dock was restarted ("killall Dock").
    int restarts() const { return m_restarts; }

    // A delay in seconds as the defaults tool is given it: the shortest text that reads back as
    // the same number, always with a decimal part ("1000.0", "0.5").
    static QString delayText(double seconds);

private:
    platform::Defaults& m_defaults;
    int m_restarts = 0;
};

} // namespace orvik
