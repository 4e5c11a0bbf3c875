#pragma once

#include <QString>

namespace orvik::platform {

// True when `name` names one entry inside a folder: not empty, not "." or "..", and holding no
// slash or NUL, so that a path built from it cannot leave the folder.
bool isSingleFileName(const QString& name);

} // namespace orvik::platform
