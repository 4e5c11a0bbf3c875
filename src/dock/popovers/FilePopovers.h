#pragma once

#include "dock/view/DockEntryController.h"

class QWidget;

namespace orvik {

class PopoverWindow;
struct DockEntry;

// The popovers of the tiles that hold files: a folder's stack and the file shelf's panel, made
// on the program's shared services, each closing itself when its content asks.
struct FilePopovers {
    // The popover of `kind` (stack or shelf) for `entry`; none for another kind or an entry that
    // holds no folder or shelf.
    static PopoverWindow* make(DockEntryController::PopoverKind kind, const DockEntry& entry,
                               QWidget* parent);
};

} // namespace orvik
