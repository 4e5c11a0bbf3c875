#pragma once

#include <QString>

namespace orvik::platform {

// True when `name` names one entry inside a folder: not empty, not "." or "..", and holding no
// slash or NUL, so that a path built from it cannot leave the folder.
bool isSingleFileName(const QString& name);

// `path` as users read it, the home folder shown as "~" (only at a whole component: "/home/ann"
// and "/home/ann/x", not "/home/anna").
QString homeAbbreviated(const QString& path, const QString& home);

// The name a list shows for the file or folder at `path`: its last component, without the
// characters that turn text around (see withoutBidiControls()); the whole path where it has none
// ("/").
QString fileDisplayName(const QString& path);

} // namespace orvik::platform
