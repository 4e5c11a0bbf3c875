#pragma once

#include "model/DockSettings.h"

#include <QRectF>
#include <QSizeF>

class QPainter;

namespace orvik {

// The separator tile: a 1 px line 0.7 × iconSize long across the dock, in the indicator colour
// at 35 % opacity, centred in a frame 14 × scale along the dock and iconSize across.
struct DockSeparator {
    static constexpr double length = 14;

    static QSizeF frameSize(const DockSettings& settings, bool vertical, double scale);
    static QRectF lineRect(const QRectF& frame, const DockSettings& settings, bool vertical);
    static void paint(QPainter& painter, const QRectF& frame, const DockSettings& settings, bool vertical);
};

} // namespace orvik
