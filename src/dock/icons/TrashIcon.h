#pragma once

#include <QRectF>

class QPainter;

namespace orvik {

class IconCache;

// The Trash tile's image: the full or empty Trash icon fitted, centred, into a square of
// `size` centred in `frame`.
struct TrashIcon {
    static void paint(QPainter& painter, const QRectF& frame, bool full, double size, IconCache& cache);
};

} // namespace orvik
