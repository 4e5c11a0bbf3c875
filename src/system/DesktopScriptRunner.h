#pragma once

#include "system/ScriptRunner.h"

namespace orvik {

// The runner of this desktop: a table from the exact texts of ScriptTexts.h to typed actions.
class DesktopScriptRunner : public ScriptRunner {
public:
    DesktopScriptRunner();
    std::optional<QString> run(const QString& text) override;
};

} // namespace orvik
