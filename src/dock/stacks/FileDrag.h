#pragma once

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QUrl>

class QMimeData;
class QWidget;

namespace orvik {

class IconCache;

// Files dragged out of a folder stack or the file shelf to other programs: a real drag carrying
// the files' file:// URLs, shown as one image of up to five of their icons, the first centred
// on the pointer and each further one 6 pt further right and down.
//
// Shelf files are offered to other programs only. A drag from the shelf carries a private mark
// that every drop target of the dock refuses, so a shelf file let go over the Trash tile or a
// folder tile stays where it is.
struct FileDrag {
    enum class Origin { stack, shelf };

    // The mark of a shelf drag, a type no other program offers.
    static inline const QString shelfDragType = QStringLiteral("application/x-orvik-shelf-drag");
    // The side of each icon in the drag image, in points.
    static constexpr int iconSide = 56;
    // How many icons the image shows; later files lie on the fifth.
    static constexpr int maxIcons = 5;

    // Where the icon of file `index` lies relative to the first one: 6 pt right and down per
    // file, at most four steps.
    static QPoint iconOffset(int index);
    // The drag image of `urls` at `devicePixelRatio`, and the point of it under the pointer (the
    // first icon's centre), in points.
    static QPixmap image(const QList<QUrl>& urls, IconCache& icons, qreal devicePixelRatio);
    static QPoint hotSpot() { return {iconSide / 2, iconSide / 2}; }

    static QMimeData* mimeData(const QList<QUrl>& urls, Origin origin);
    static bool isShelfDrag(const QMimeData* mime);

    // Runs the drag from `source` until it ends and returns what the receiver did with the files
    // (copy, move or link), or Qt::IgnoreAction when nobody took them. `source` may be gone on
    // return (the popover closed meanwhile).
    static Qt::DropAction exec(QWidget* source, const QList<QUrl>& urls, Origin origin, IconCache& icons);
};

} // namespace orvik
