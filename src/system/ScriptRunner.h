#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvik {

// Runs a script text to its end and gives back its result as text.
//
// Callers build every text with the builders in ScriptTexts.h; the runner recognises exactly those
// texts and performs the matching action on this desktop. A text it does not know, an action that
// fails or does not finish within its time bound, and an action without a result all give nothing.
// An empty text is a result of its own and differs from nothing.
//
// The runner is synchronous and each action is bounded by 1.5 s. It is called on the GUI thread,
// except that runFields() of a player's track text and run() of a player's command text are
// called on threads of the now-playing monitor's own, at the same time as other calls: a runner
// must allow that.
class ScriptRunner {
public:
    virtual ~ScriptRunner() = default;

    virtual std::optional<QString> run(const QString& text) = 0;

    // Runs a text whose answer is a record of text fields (a player's track) and gives the
    // fields. This default has only run()'s single text and splits it at
    // ScriptTexts::trackFieldSeparator(); a runner that has the fields themselves gives them
    // unjoined, so a field that holds the separator stays whole and the others keep their place.
    // Nothing when run() would give nothing; no fields for an empty answer.
    virtual std::optional<QStringList> runFields(const QString& text);

    // The process-wide runner: the one installed with setShared(), else the desktop runner,
    // created on first use and kept until the process ends.
    static ScriptRunner& shared();
    // Installs `runner` as the process-wide runner (nullptr gives back the desktop runner) and
    // returns the one installed before. The caller keeps ownership. Meant for tests.
    static ScriptRunner* setShared(ScriptRunner* runner);
};

// Runs `text` with the shared runner. Holds no state of its own: every call runs the text again.
std::optional<QString> runAppleScript(const QString& text);

} // namespace orvik
