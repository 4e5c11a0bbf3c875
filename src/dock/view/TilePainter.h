#pragma once

#include "model/DockEntry.h"
#include "model/DockPosition.h"
#include "model/DockSettings.h"

#include <QHash>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <QString>

#include <limits>
#include <optional>

class QPainter;

namespace orvik {

// What the dock view tells a tile about itself when it is drawn.
struct TileState {
    // Magnification of the tile; its frame is already scaled.
    double scale = 1;
    // The edge the dock is laid out for (always bottom in the settings preview).
    DockPosition position = DockPosition::bottom;
    // The tile is the hovered one and no drag is in progress.
    bool showsLabel = false;
    // The tile is being dragged: its slot stays empty under the lifted icon.
    bool isPlaceholder = false;
    // The tile was dragged off the dock and takes no room.
    bool isCollapsed = false;
    bool isPreview = false;
    // An app tile whose app runs (only when running indicators are on).
    bool isRunning = false;
    // The widest the tile's label may stand: the view's length beside a bottom dock's row, the
    // room beside the tile on a side dock. A longer label is elided to it.
    double labelWidth = std::numeric_limits<double>::infinity();

    bool isVertical() const { return position == DockPosition::left || position == DockPosition::right; }
};

// Draws tiles for the dock view. The view lays the row out and hands each tile its frame in
// the view's own coordinates; the painter draws what the tile shows inside it. paint() runs for
// every tile first, paintOverlay() afterwards, so overlays (the hover label) may reach over the
// neighbours.
class TilePainter : public QObject {
    Q_OBJECT

public:
    // Tiles whose labels are read again when the installed apps change, and redrawn when one
    // of them changed.
    explicit TilePainter(QObject* parent = nullptr);
    ~TilePainter() override = default;

    virtual void paint(QPainter& painter, const DockEntry& entry, const QRectF& frame, const TileState& state,
                       const DockSettings& settings) = 0;
    virtual void paintOverlay(QPainter& painter, const DockEntry& entry, const QRectF& frame,
                              const TileState& state, const DockSettings& settings);
    // The area paint() may draw into for a tile in `frame` (marks and shadows that overhang
    // it included); a tile whose reach misses the area being repainted is not painted. By
    // default a tile may draw anywhere.
    virtual QRectF reach(const DockEntry& entry, const QRectF& frame, const TileState& state,
                         const DockSettings& settings) const;
    // The area paintOverlay() draws into for a tile in `frame`, empty when it draws nothing
    // there now. By default unknown: the view then takes the whole band beside a labelled tile.
    virtual std::optional<QRectF> overlayReach(const DockEntry& entry, const QRectF& frame,
                                               const TileState& state, const DockSettings& settings) const;
    // Makes ready what paintOverlay() will need when the tile is first hovered (its label
    // measured, its glyphs and pixels drawn), drawing into `painter`, which shows nothing.
    // By default nothing.
    virtual void warmOverlay(QPainter& painter, const DockEntry& entry, const QRectF& frame,
                             const TileState& state, const DockSettings& settings);
    // Forgets what it keeps of tiles that are gone; `ids` are the tiles shown now. An override
    // calls this one, which forgets their labels.
    virtual void retainTiles(const QSet<QString>& ids);

    // The hover label of a tile, looked up once per tile id and content and again when the
    // installed apps change. An app has the one name its launcher gives: while the app catalog
    // is still reading the launcher, the tile has no label rather than a name made up from the
    // file's.
    QString labelFor(const DockEntry& entry) const;

signals:
    // Something a tile shows changed outside the view's knowledge (an icon finished loading,
    // a badge appeared): the view repaints.
    void repaintNeeded();
    // Only what the widget tiles of `kind` show changed (a clock ticked, a reading arrived):
    // the view repaints those tiles' rectangles and nothing else.
    void widgetRepaintNeeded(orvik::WidgetKind kind);
    // Only the overlay of the tile `id` changed (its label fades): the view repaints that
    // overlay's reach.
    void overlayRepaintNeeded(const QString& id);

private:
    // A tile's label as last read for its content; none while the catalog reads its launcher.
    struct KeptLabel {
        DockEntry::Content content;
        std::optional<QString> label;
    };
    static std::optional<QString> readLabel(const DockEntry::Content& content);
    void appsChanged();

    mutable QHash<QString, KeptLabel> m_labels;
};

} // namespace orvik
