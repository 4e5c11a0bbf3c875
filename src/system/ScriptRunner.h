#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace orvik {

// Runs a script text to its end and gives back its result as text.
//
// Callers build every text with the builders in ScriptTexts.h; the runner recognises exactly those
// texts and performs the matching action on this desktop. A text it does not know, an action that
// fails or does not finish within its time bound, and an action without a result all give nothing.
// An empty text is a result of its own and differs from nothing.
//
// The runner is synchronous and each action is bounded by 1.5 s, so the texts whose action asks
// another program or peer are run off the GUI thread (ScriptQueue; the now-playing monitor's own
// threads for the players' texts), possibly at the same time as other calls: a runner must allow
// that. Only the texts that change the dock's own records (the system Dock's) run on the GUI
// thread.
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

    // Calls `changed` on the calling thread whenever what the players' track texts answer may
    // have changed (a player came, went, or changed its track or state), for as long as the
    // returned handle is kept. This default never calls it; the answers then change only as
    // often as they are asked.
    virtual std::shared_ptr<void> followPlayers(std::function<void()> changed);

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
