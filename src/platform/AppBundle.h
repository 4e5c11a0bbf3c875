#pragma once

#include <QString>

namespace orvik::platform {

// Apps are identified by the absolute path of their .desktop file.

// Whether `path` names an app (a .desktop file), by its ending.
bool isAppBundle(const QString& path);

// The app's `Name=` in the user's language; the file name without ".desktop" when the file
// can't be read.
QString appDisplayName(const QString& path);

// The app's desktop id ("org.gnome.Nautilus.desktop"): the path below an XDG applications
// folder with "/" turned into "-", or the file name elsewhere.
QString appBundleId(const QString& path);

} // namespace orvik::platform
