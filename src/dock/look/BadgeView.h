#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPaintDevice;
class QPainter;

namespace orvik {

// A notification badge for a tile of size z: bold white text at max(0.2 z, 9) px, padded
// 0.08 z left and right, at least 0.34 z wide and high (a circle that grows into a capsule for
// longer texts), on a red capsule with a white border at 25 % and a soft shadow. At its ideal
// size, but never wider than two tiles: a longer text is elided.
struct BadgeView {
    static double fontPixelSize(double z);
    static QFont font(double z, const QPaintDevice* device = nullptr);
    static QSizeF size(const QString& text, double z, const QPaintDevice* device = nullptr);
    static double maximumWidth(double z) { return 2 * z; }
    // The text a badge `width` wide shows: `text`, or as much of it as fits with an ellipsis.
    static QString shownText(const QString& text, double z, double width,
                             const QPaintDevice* device = nullptr);

    // The badge of an icon at `icon` with icon side `s`: its top-trailing corner on the icon's,
    // moved by (0.1 s, −0.06 s).
    static QRectF frameFor(const QRectF& icon, const QString& text, double s,
                           const QPaintDevice* device = nullptr);

    // The badge's red.
    static QColor fillColor();

    static void paint(QPainter& painter, const QRectF& frame, const QString& text, double z);
};

} // namespace orvik
