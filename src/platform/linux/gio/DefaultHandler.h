#pragma once

#include <QString>

#include <functional>

namespace orvik::platform {

// Launches the handler the user chose for `uri` (looked up by `contentType` when given, else by
// the URI's scheme) with the URI as its argument; `otherwise` runs, on the GUI thread, when there
// is none or it cannot be started. The lookup reads only the desktop's own association files:
// asking GIO to open an arbitrary URI may first query a virtual file system daemon, which can
// keep the dock waiting for a long time. Nothing waits for the start.
void launchDefaultHandler(const QString& uri, const char* contentType, std::function<void()> otherwise);

} // namespace orvik::platform
