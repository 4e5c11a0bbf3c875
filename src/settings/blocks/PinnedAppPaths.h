#pragma once

#include "model/DockItem.h"

#include <QList>
#include <QStringList>

namespace orvik {

// The paths of the app items among `items`, in dock order, at most `limit` of them (all when
// `limit` is negative); every other kind of item is skipped. The miniature docks show the
// first four; the Icons page lists them all.
QStringList pinnedAppPaths(const QList<DockItem>& items, qsizetype limit = -1);

inline constexpr qsizetype miniatureAppCount = 4;

} // namespace orvik
