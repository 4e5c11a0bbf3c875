#pragma once

#include <QPointF>
#include <QUuid>

namespace orvik {

// One removal puff drawn inside the settings preview, at a point of the dock view's own
// coordinate space.
struct DockPoof {
    QUuid id;
    QPointF location;

    friend bool operator==(const DockPoof&, const DockPoof&) = default;
};

} // namespace orvik
