#pragma once

#include <QPixmap>
#include <QRectF>

class QPainter;

namespace orvik {

// Draws `source` of `pixmap` scaled into `target` with smooth filtering, in bands of at most
// 64 device rows. Qt's raster engine hands every scaled draw of more than about 96 rows to
// its thread pool; for icon-sized images the hand-off costs several times the drawing itself,
// and a dock draws thirty of them per frame while it magnifies. The bands meet on whole
// device rows, so the result is the same as one draw. Antialiasing is off for the draw (the
// filtering softens the edges), which keeps Qt on its fast image path.
void drawScaledPixmap(QPainter& painter, const QRectF& target, const QPixmap& pixmap, const QRectF& source);

} // namespace orvik
