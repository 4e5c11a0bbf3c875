#pragma once

#include "painting/WidgetTilePainter.h"

namespace orvik {

// Stands in for a widget kind whose live tile is not built yet: the widget tile's rounded fill
// in the settings' widget colour with the kind's symbol in the middle. It has no buttons, so
// every click on it is the tile's tap.
class PlaceholderWidgetTile : public WidgetTilePainter {
    Q_OBJECT

public:
    using WidgetTilePainter::WidgetTilePainter;

    void paint(QPainter& painter, const QRectF& frame, const WidgetTileParams& params,
               const DockSettings& settings) override;

    // The corner radius of a widget tile drawn for an icon side of `size`: the common icon shape's
    // when it is on, else 23 % of the side.
    static double cornerRadius(double size, const DockSettings& settings);
};

} // namespace orvik
