#pragma once

#include <QString>
#include <QStringList>

namespace orvik {

// What the program's arguments ask for. Read before the application object exists, so that
// "--help" and "--version" work without a display; anything not understood is refused rather
// than starting a dock by accident.
struct CommandLine {
    enum class Action {
        runDock,     // start the dock (or, with openSettings, reach the one that runs)
        showHelp,    // print helpText() and exit 0
        showVersion, // print versionText() and exit 0
        refuse,      // print error and helpText() to stderr and exit usageExitCode
    };

    static constexpr int usageExitCode = 2;

    Action action = Action::runDock;
    // "--settings": open the settings window of the dock (the running one, or this one).
    bool openSettings = false;
    // What was not understood, for Action::refuse.
    QString error;

    // `arguments` as main() gets them, the program's name first.
    static CommandLine parse(const QStringList& arguments);
    static QString helpText();
    static QString versionText();
};

} // namespace orvik
