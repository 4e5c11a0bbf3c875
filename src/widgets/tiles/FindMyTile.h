#pragma once

#include "widgets/tiles/TileContent.h"

namespace orvik {

// The Find My shortcut: a fixed drawing, a green disc with a white dot and a thin white ring.
// It has no buttons; a click on it is the host's widget action.
class FindMyTile : public TileContent {
    Q_OBJECT

public:
    using TileContent::TileContent;

    void paint(QPainter& painter, const TileLayout& layout) override;
};

} // namespace orvik
