#pragma once

#include "widgets/tiles/TileLayout.h"

#include <QObject>
#include <QPointF>
#include <QString>

class QPainter;

namespace orvik {

// What one widget kind shows inside its tile: drawn into the tile's box, with the buttons it
// answers for and the tooltip at a point. A content signals `changed` when what it shows
// changed on its own (a second passed, a reading arrived), never on a fixed frame rate.
//
// A content of which only a small part moves often (a clock's hands, every second) draws that
// part as its live layer: `paint` draws the rest, `paintLive` the moving part over it, and
// `liveChanged` says that only the live layer changed, so a host that keeps the rest of the
// tile redraws just the layer. The live layer is clipped to the box's rectangle rather than its
// rounded outline, so it keeps clear of the corners (a clock's hands stay on its face).
class TileContent : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~TileContent() override = default;

    virtual void paint(QPainter& painter, const TileLayout& layout) = 0;
    // By default a content has no live layer.
    virtual bool hasLiveLayer() const { return false; }
    virtual void paintLive(QPainter& painter, const TileLayout& layout);
    // The id of the button under `point`, empty for none.
    virtual QString buttonAt(const TileLayout& layout, const QPointF& point) const;
    virtual void click(const QString& button);
    // Plain text, empty for none.
    virtual QString toolTip(const TileLayout& layout, const QPointF& point) const;

signals:
    void changed();
    void liveChanged();
};

} // namespace orvik
