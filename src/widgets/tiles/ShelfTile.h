#pragma once

#include "widgets/tiles/TileContent.h"

#include <QRectF>

namespace orvik {

class ShelfStore;

// The file shelf's widget: "Drop" under a tray while the shelf is empty, otherwise a small pile
// of the newest files' icons with the number of files on a badge. Clicks and drops on it are the
// dock's (they open the shelf panel and add files).
class ShelfTile : public TileContent {
    Q_OBJECT

public:
    explicit ShelfTile(ShelfStore& shelf, QObject* parent = nullptr);

    void paint(QPainter& painter, const TileLayout& layout) override;

    // The square the content is drawn in: the tile's shorter side, centred in its box.
    static QRectF square(const TileLayout& layout);
    // The count badge for `count` files in a square of side `side` at `square`.
    static QRectF badgeFrame(const QPainter& painter, const QRectF& square, int count);

private:
    ShelfStore& m_shelf;
};

} // namespace orvik
