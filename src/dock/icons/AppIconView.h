#pragma once

#include "model/DockSettings.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

namespace orvik {

class IconCache;

// Draws an app's icon into a frame: plainly (fitted, keeping its aspect), or, when the common
// icon shape is on, trimmed of its transparent margins and clipped to one rounded shape whose
// corners the settings choose. The dock view paints tiles with it; AppIconWidget wraps it for
// widget layouts.
class AppIconView {
public:
    // Where the parts of a shaped icon go inside a frame of `width` × `height`.
    struct Shape {
        double cornerFraction = 0; // clamped to 0 … 0.5
        QSizeF inner;              // 86 % of the frame: the visible shape
        double side = 0;           // the larger side of `inner`: the trimmed icon's square
        double scale = 1;          // 1 + 0.14 (1 − 2f): how much the icon overhangs the shape
        double cornerRadius = 0;   // f × the smaller side of `inner`
        QRectF imageRect;          // the icon's square after scaling, centred in the frame
        QRectF clipRect;           // the shape, centred in the frame
    };
    static Shape shapeGeometry(double width, double height, double cornerFraction);

    // The shaped icon drawn into an image of `size` pixels from an already trimmed icon.
    static QImage renderShaped(const QImage& trimmed, QSize size, double cornerFraction);

    // Paints the icon of the app at `path` into `frame` (device-independent pixels) as the
    // settings' `customIconShape` and `iconCornerFraction` ask. Pixels come from `cache` at the
    // size drawn (device pixels), so repeated frames cost a blit.
    static void paint(QPainter& painter, const QRectF& frame, const QString& path,
                      const DockSettings& settings, IconCache& cache);
};

} // namespace orvik
