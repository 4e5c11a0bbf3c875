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
class TileContent : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~TileContent() override = default;

    virtual void paint(QPainter& painter, const TileLayout& layout) = 0;
    // The id of the button under `point`, empty for none.
    virtual QString buttonAt(const TileLayout& layout, const QPointF& point) const;
    virtual void click(const QString& button);
    // Plain text, empty for none.
    virtual QString toolTip(const TileLayout& layout, const QPointF& point) const;

signals:
    void changed();
};

} // namespace orvik
