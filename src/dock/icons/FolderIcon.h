#pragma once

#include "model/DockSettings.h"
#include "model/StackSort.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QUrl>

class QPainter;

namespace orvik {

class IconCache;

// The image of a folder tile: a small fan of the folder's first three entries, entry 0 on top
// and each one below turned 7° further counter-clockwise and shifted right and up, or the
// folder's own icon when the preview is off or there is nothing to show.
struct FolderIcon {
    // Where entry `index` (0, 1, 2) of the fan lies in a square of `size` at the origin, before
    // its rotation about the square's own centre.
    static QRectF fanRect(int index, double size);
    static double fanRotation(int index) { return -7.0 * index; }
    // The entries the fan shows for a listing: at most its first three, none with the preview off.
    static QList<QUrl> fanEntries(const QList<QUrl>& listing, const DockSettings& settings);
    // Paints the icon into a square of `size` centred in `frame`.
    static void paint(QPainter& painter, const QRectF& frame, const QString& path, const QList<QUrl>& listing,
                      double size, const DockSettings& settings, IconCache& cache);
};

} // namespace orvik
