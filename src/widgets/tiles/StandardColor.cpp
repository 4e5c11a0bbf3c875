#include "widgets/tiles/StandardColor.h"

namespace orvik {

QColor standardColor(StandardColor color)
{
    switch (color) {
    case StandardColor::red:
        return QColor(255, 69, 58);
    case StandardColor::orange:
        return QColor(255, 159, 10);
    case StandardColor::yellow:
        return QColor(255, 214, 10);
    case StandardColor::green:
        return QColor(48, 209, 88);
    case StandardColor::teal:
        return QColor(64, 200, 224);
    case StandardColor::cyan:
        return QColor(100, 210, 255);
    case StandardColor::blue:
        return QColor(10, 132, 255);
    case StandardColor::purple:
        return QColor(191, 90, 242);
    case StandardColor::pink:
        return QColor(255, 55, 95);
    }
    return Qt::white;
}

} // namespace orvik
