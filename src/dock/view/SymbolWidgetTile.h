#pragma once

#include "painting/WidgetTilePainter.h"

namespace orvik {

// The tile a dock view draws for a widget when it has no live tile for its kind: a view given no
// widget factory (the tests of the tile row, which leave the widget tiles out) or a factory that
// makes none. The widget tile's rounded fill in the settings' widget colour with the kind's
// symbol in the middle; it has no buttons, so every click on it is the tile's tap.
class SymbolWidgetTile : public WidgetTilePainter {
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
