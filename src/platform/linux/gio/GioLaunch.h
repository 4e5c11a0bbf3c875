#pragma once

#include "platform/linux/gio/GLibIncludes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace orvik::platform {

// Starts the application `app` describes with `uris` (encoded URIs), the one way the dock starts
// other people's programs. A program the dock spawns gets /dev/null for its input and both of its
// outputs: what it prints belongs to it, not among the dock's messages, and a desktop that keeps
// a journal of its apps starts them through its own session manager, not through a dock. An app
// the session bus starts (DBusActivatable) is the bus's child, not the dock's, and is asked over
// the bus. The spawn runs on a worker (starting a program may wait on the file system that holds
// it). `finished` runs later on the GUI thread, never from within this call: with nothing when
// the app was started, else GIO's reason.
void launchAppInfo(GAppInfo* app, const QList<QByteArray>& uris,
                   std::function<void(const std::optional<QString>& failure)> finished);

} // namespace orvik::platform
