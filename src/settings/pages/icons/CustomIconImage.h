#pragma once

#include <QStringList>
#include <QUrl>

namespace orvik {

// Whether `url` may become an app's custom icon: a local regular file (not a folder, a device
// or a remote address) whose content Qt can read as an image. Anything else would be copied
// into the icon folder for nothing, or, for a folder, copied whole.
bool isAcceptableIconImage(const QUrl& url);

// The open panel's filter: every image format Qt can read here.
QStringList iconImageNameFilters();

} // namespace orvik
