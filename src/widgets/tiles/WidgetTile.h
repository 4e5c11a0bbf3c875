#pragma once

#include "painting/WidgetTilePainter.h"
#include "widgets/tiles/TileContent.h"
#include "widgets/tiles/TileLayout.h"

#include <QSizeF>

#include <memory>

namespace orvik {

// The one painter through which every widget is drawn, in the dock and in the settings
// window: the rounded tile in the settings' widget colour, its kind's content inside it,
// clipped to the tile, and a faint white rim. The host hands in the tile's full slot (see
// `tileSize`); with the common icon shape on, the visible tile is smaller than its slot by the
// shape's margin and sits in its middle.
//
// A host outside the dock (a gallery card) draws a tile of a given icon size by asking
// `tileSize` for its slot and calling `paint` with it, and repaints when `repaintNeeded` or
// `liveRepaintNeeded` fires. The content's live layer is drawn last, over the rim; it keeps
// clear of the rim, so the order does not show.
class WidgetTile : public WidgetTilePainter {
    Q_OBJECT

public:
    WidgetTile(WidgetKind kind, std::unique_ptr<TileContent> content, QObject* parent = nullptr);
    ~WidgetTile() override;

    WidgetKind kind() const { return m_kind; }
    TileContent& content() const { return *m_content; }

    void paint(QPainter& painter, const QRectF& frame, const WidgetTileParams& params,
               const DockSettings& settings) override;
    bool hasLiveLayer() const override { return m_content->hasLiveLayer(); }
    void paintStill(QPainter& painter, const QRectF& frame, const WidgetTileParams& params,
                    const DockSettings& settings) override;
    void paintLive(QPainter& painter, const QRectF& frame, const WidgetTileParams& params,
                   const DockSettings& settings) override;
    QString buttonAt(const QRectF& frame, const QPointF& point, const WidgetTileParams& params,
                     const DockSettings& settings) const override;
    void click(const QString& button, const WidgetTileParams& params) override;
    QString toolTip(const QRectF& frame, const QPointF& point, const WidgetTileParams& params,
                    const DockSettings& settings) const override;

    // --- Size rules ----------------------------------------------------------------------------
    // The corner radius for an icon side of `size`: the common icon shape's when it is on, else
    // 23 % of the side.
    static double cornerRadius(double size, const DockSettings& settings);
    // How much smaller than its slot the visible tile is, in each direction.
    static double inset(double size, const DockSettings& settings);
    // The slot of a tile: per-kind multiples on a bottom dock, one icon square on a side dock,
    // times the item's own scales.
    static QSizeF tileSize(const WidgetTileParams& params, const DockSettings& settings);
    static TileLayout layout(const QRectF& frame, const WidgetTileParams& params,
                             const DockSettings& settings);

private:
    WidgetKind m_kind;
    std::unique_ptr<TileContent> m_content;
};

} // namespace orvik
