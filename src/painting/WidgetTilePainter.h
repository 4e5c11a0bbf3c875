#pragma once

#include "model/DockSettings.h"
#include "model/WidgetKind.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace orvik {

// What a widget tile is drawn for: its kind, the magnified icon side it is laid out from, whether
// it stands on a side dock (compact: one icon square, no per-kind multiples) and the item's own
// scales. The frame handed in with it is already the tile's full size.
struct WidgetTileParams {
    WidgetKind kind = WidgetKind::clock;
    double size = 0;
    bool compact = false;
    double widthScale = 1;
    double heightScale = 1;
    bool isPreview = false;
};

// Draws the tiles of one widget kind inside the dock and answers for their buttons. The dock
// view is a single painted widget, so a widget with controls of its own (the pomodoro's start
// button, the quick toggles, the player controls) reports them by hit-testing instead of being
// a child widget: the tile controller asks `buttonAt` on a press and, when the press ends as a
// click without moving, calls `click` with that button; any other click is the tile's tap.
//
// One painter serves every tile of its kind. It signals `repaintNeeded` when what it shows
// changes on its own (a clock ticks, a reading arrives).
//
// A tile of which only a small part moves often (a clock's hands) draws that part as its live
// layer: `paintStill` draws the rest, `paintLive` the layer over it, and the two together draw
// what `paint` draws, pixel for pixel. It then signals `liveRepaintNeeded` when only the layer
// changed, so a host that keeps the still part redraws the layer alone. A host that keeps
// nothing repaints on either signal.
class WidgetTilePainter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~WidgetTilePainter() override = default;

    virtual void paint(QPainter& painter, const QRectF& frame, const WidgetTileParams& params,
                       const DockSettings& settings) = 0;
    // By default a tile has no live layer: the still part is the whole tile.
    virtual bool hasLiveLayer() const { return false; }
    virtual void paintStill(QPainter& painter, const QRectF& frame, const WidgetTileParams& params,
                            const DockSettings& settings);
    virtual void paintLive(QPainter& painter, const QRectF& frame, const WidgetTileParams& params,
                           const DockSettings& settings);
    // The id of the button under `point` (same coordinates as `frame`), empty for none.
    virtual QString buttonAt(const QRectF& frame, const QPointF& point, const WidgetTileParams& params,
                             const DockSettings& settings) const;
    // A click on the button `buttonAt` answered.
    virtual void click(const QString& button, const WidgetTileParams& params);
    // Plain text to show as the tooltip at `point`, empty for none.
    virtual QString toolTip(const QRectF& frame, const QPointF& point, const WidgetTileParams& params,
                            const DockSettings& settings) const;

signals:
    void repaintNeeded();
    void liveRepaintNeeded();
};

} // namespace orvik
