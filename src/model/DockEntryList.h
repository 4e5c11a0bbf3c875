#pragma once

#include "model/DockEntry.h"
#include "model/DockItem.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orvik {

// The tiles to draw: one per item, in item order, and, when `showRunningApps` is on, the
// running apps that are not pinned, behind an automatic separator, ahead of the trailing
// folders and Trash (and ahead of the separator in front of them). Every tile has its own id:
// a running path given more than once gives one tile.
QList<DockEntry> dockEntries(const QList<DockItem>& items, bool showRunningApps,
                             const QStringList& runningPaths);

// Where the running-app block goes in `entries`: after the last entry that is neither a folder
// nor the Trash, or before it when that entry is a separator with folders or the Trash after it.
qsizetype runningBlockIndex(const QList<DockEntry>& entries);

inline const QString autoSeparatorID = QStringLiteral("auto-separator");
inline const QString runningEntryPrefix = QStringLiteral("run:");

} // namespace orvik
