#pragma once

#include "model/DockEntry.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace orvik {

// One tile drag inside the dock, from the moment the pointer has moved far enough until the
// tile is committed to its new place or removed.
struct DockDrag {
    // The dragged tile's entry id and item id (no item id for a running app that is not pinned).
    QString id;
    std::optional<QUuid> itemID;
    // What the tile shows: drawn lifted under the pointer, used when the drag is committed.
    DockEntry::Content content;
    // Where the tile would land, as an index into the dock's tiles without the dragged one.
    int targetIndex = 0;
    // The pointer is farther from the dock's edge than the removal distance (pinned tiles only).
    bool isOutside = false;
    // The drag ended on the dock and the icon is flying back to its slot; pointer moves no
    // longer count.
    bool isSettling = false;

    // The drag of `entry`, its slot not yet moved.
    static DockDrag of(const DockEntry& entry)
    {
        DockDrag drag;
        drag.id = entry.id;
        drag.itemID = entry.itemID;
        drag.content = entry.content;
        return drag;
    }

    friend bool operator==(const DockDrag&, const DockDrag&) = default;
};

} // namespace orvik
