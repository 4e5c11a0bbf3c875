#pragma once

#include <QList>
#include <QUrl>

#include <functional>

class QWidget;

namespace orvik {

class IconCache;
class ShelfStore;

// Drags files off the file shelf to other programs and updates the shelf when such a drag ends:
// files the receiver took are taken off the shelf when the user wants that (the
// shelfRemoveAfterDrag setting) or when the receiver moved them, and files that no longer exist
// are pruned. A drag nobody took leaves the shelf alone.
class ShelfDragSource {
public:
    // `removeAfterDrag` reads the setting when a drag ends.
    ShelfDragSource(ShelfStore& shelf, IconCache& icons, std::function<bool()> removeAfterDrag);

    // Runs a drag of `urls` from `source` (which may be gone when it returns).
    void drag(QWidget* source, const QList<QUrl>& urls);
    // What the end of a drag that the receiver answered with `action` does to the shelf.
    static void applyDragEnd(ShelfStore& shelf, Qt::DropAction action, const QList<QUrl>& urls,
                             bool removeAfterDrag);

private:
    ShelfStore& m_shelf;
    IconCache& m_icons;
    std::function<bool()> m_removeAfterDrag;
};

} // namespace orvik
