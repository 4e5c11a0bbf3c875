#include "painting/DockFont.h"

#include <QGuiApplication>
#include <QPaintDevice>

#include <cmath>

namespace orvik {

QFont dockFont(double pixelSize, QFont::Weight weight, const QPaintDevice* device)
{
    QFont font = QGuiApplication::font();
    font.setWeight(weight);
    if (std::abs(pixelSize - std::round(pixelSize)) < 1e-9 && pixelSize >= 1.0) {
        font.setPixelSize(static_cast<int>(std::round(pixelSize)));
    } else {
        const double dpi = device ? device->logicalDpiY() : 96.0;
        font.setPointSizeF(std::max(pixelSize, 0.5) * 72.0 / dpi);
    }
    return font;
}

} // namespace orvik
