#pragma once

#include <QString>

namespace orvik::platform {

// True when `name` names one entry inside a folder: not empty, not "." or "..", and holding no
// slash or NUL, so that a path built from it cannot leave the folder.
bool isSingleFileName(const QString& name);

// `path` as users read it, the home folder shown as "~" (only at a whole component: "/home/ann"
// and "/home/ann/x", not "/home/anna").
QString homeAbbreviated(const QString& path, const QString& home);

} // namespace orvik::platform
