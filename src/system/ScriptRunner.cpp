#include "system/ScriptRunner.h"

#include "system/DesktopScriptRunner.h"
#include "system/ScriptTexts.h"

namespace orvik {

namespace {
ScriptRunner* installedRunner = nullptr;
}

ScriptRunner& ScriptRunner::shared() {
    if (installedRunner) {
        return *installedRunner;
    }
    // Created on first use and deliberately never destroyed: callers may run scripts until the
    // very end of the process.
    static ScriptRunner* const desktopRunner = new DesktopScriptRunner();
    return *desktopRunner;
}

std::optional<QStringList> ScriptRunner::runFields(const QString& text) {
    const std::optional<QString> answer = run(text);
    if (!answer) {
        return std::nullopt;
    }
    if (answer->isEmpty()) {
        return QStringList();
    }
    return answer->split(ScriptTexts::trackFieldSeparator());
}

std::shared_ptr<void> ScriptRunner::followPlayers(std::function<void()>)
{
    return nullptr;
}

ScriptRunner* ScriptRunner::setShared(ScriptRunner* runner)
{
    ScriptRunner* const previous = installedRunner;
    installedRunner = runner;
    return previous;
}

std::optional<QString> runAppleScript(const QString& text) {
    return ScriptRunner::shared().run(text);
}

} // namespace orvik
