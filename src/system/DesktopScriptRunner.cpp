#include "system/DesktopScriptRunner.h"

namespace orvik {

DesktopScriptRunner::DesktopScriptRunner() = default;

std::optional<QString> DesktopScriptRunner::run(const QString&) {
    return std::nullopt;
}

} // namespace orvik
