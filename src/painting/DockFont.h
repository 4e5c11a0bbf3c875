#pragma once

#include <QFont>

class QPaintDevice;

namespace orvik {

// The interface font at a size in device-independent pixels, which may be fractional (a
// badge on a 48 px tile uses 9.6 px). Fractional sizes are set as points for `device`'s
// logical resolution (96 dpi when none is given), so measuring and painting on the same
// device agree.
QFont dockFont(double pixelSize, QFont::Weight weight, const QPaintDevice* device = nullptr);

} // namespace orvik
