#pragma once

#include "animation/AnimatedValue.h"
#include "dock/view/TilePainter.h"
#include "painting/WidgetTilePainter.h"

#include <QCache>
#include <QHash>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>

namespace orvik {

class AnimationDriver;
class IconCache;

// Draws the dock's tiles by kind: an app's icon with its running mark and badge, a folder's fan
// or icon, the Trash, widget tiles through their kind's WidgetTilePainter, the separator line and
// nothing for a spacer. On top of the content it draws the states that belong to a tile rather
// than to the row: the grow-and-brighten of a file-drop target, the launch bounce and the fading
// hover label. Those states are set by the tile controller (DockEntryController) and glide on
// the shared animation driver.
class DockEntryView : public TilePainter {
    Q_OBJECT

public:
    // What the tiles read besides the store's settings.
    struct Sources {
        IconCache* icons = nullptr;
        // An app's badge text, empty for none.
        std::function<QString(const QString& appPath)> badge;
        std::function<bool()> isTrashFull;
        // A folder's listing, first entry first.
        std::function<QList<QUrl>(const QString& path, StackSort sort)> folderListing;
    };
    using WidgetPainterFactory = std::function<std::unique_ptr<WidgetTilePainter>(WidgetKind kind)>;

    // A drop target grows to this scale and brightens by this much.
    static constexpr double dropTargetScale = 1.12;
    static constexpr double dropTargetBrightness = 0.08;
    // The bounce lifts a tile by this many icon sizes (unmagnified).
    static constexpr double bounceHeight = 0.35;

    DockEntryView(Sources sources, AnimationDriver& driver, QObject* parent = nullptr);
    ~DockEntryView() override;

    // Tiles over the shared icon cache, badges, Trash and folder listings, redrawn when any of
    // them changes.
    static std::unique_ptr<DockEntryView> createShared();

    // Opens the Trash window through the dock's script runner; the outcome is ignored.
    static void openTrash();

    void paint(QPainter& painter, const DockEntry& entry, const QRectF& frame, const TileState& state,
               const DockSettings& settings) override;
    void paintOverlay(QPainter& painter, const DockEntry& entry, const QRectF& frame, const TileState& state,
                      const DockSettings& settings) override;
    QRectF reach(const DockEntry& entry, const QRectF& frame, const TileState& state,
                 const DockSettings& settings) const override;
    // The hover label's capsule while it shows or fades.
    std::optional<QRectF> overlayReach(const DockEntry& entry, const QRectF& frame, const TileState& state,
                                       const DockSettings& settings) const override;

    // --- Tile states ---------------------------------------------------------------------------
    // The tile files are dragged over (empty for none).
    void setDropTarget(const QString& id);
    QString dropTarget() const { return m_dropTarget; }
    // Starts the endless bounce of a tile, or brings it home.
    void setBouncing(const QString& id, bool bouncing);
    bool isBouncing(const QString& id) const;
    // A tile whose folder stack is open shows no label.
    void setShowsStack(const QString& id, bool shows);
    bool showsStack(const QString& id) const { return m_stackOpen.contains(id); }
    // Draws the tile's label once, so the first hover finds its size, glyphs and pixels ready.
    void warmOverlay(QPainter& painter, const DockEntry& entry, const QRectF& frame, const TileState& state,
                     const DockSettings& settings) override;
    // Forgets the states of tiles that are gone.
    void retainTiles(const QSet<QString>& ids) override;

    // Presentation values at the driver's current time: the drop highlight (0 … 1), the bounce
    // lift in points and the label's opacity.
    double dropProgress(const QString& id) const;
    double bounceOffset(const QString& id, const DockSettings& settings) const;
    double labelOpacity(const QString& id) const;
    // Where the tile's content is drawn, bounce included (the drop growth is about the centre).
    QPointF contentOffset(const QString& id, const DockSettings& settings, DockPosition position) const;

    // Whether the label of a tile in `state` is to be shown (it may still be fading).
    bool wantsLabel(const DockEntry& entry, const TileState& state) const;

    // --- Widget tiles --------------------------------------------------------------------------
    // Replaces how widget painters are made (default: a placeholder per kind); drops the ones
    // made so far.
    void setWidgetPainterFactory(WidgetPainterFactory factory);
    WidgetTilePainter& widgetPainter(WidgetKind kind);
    static WidgetTileParams widgetParams(const DockEntry& entry, const TileState& state,
                                         const DockSettings& settings);

    // Brightens the colours of a premultiplied image by `amount` (0 … 1) without touching its
    // transparency.
    static void brighten(QImage& image, double amount);

private:
    // One rendering of a widget tile: its kind, pixel size and what shapes it.
    struct WidgetPixelsKey {
        WidgetKind kind = WidgetKind::clock;
        QSize size;
        bool compact = false;
        double widthScale = 1;
        double heightScale = 1;
        bool isPreview = false;
        bool operator==(const WidgetPixelsKey&) const = default;
        friend size_t qHash(const WidgetPixelsKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, static_cast<int>(key.kind), key.size.width(), key.size.height(),
                              key.compact, key.widthScale, key.heightScale, key.isPreview);
        }
    };

    // A kept rendering of a widget tile, as of the kind's generation it was drawn at; drawn
    // again in place at its next use once the kind's generation moved on.
    struct KeptPixels {
        QPixmap pixels;
        quint64 generation = 0;
    };
    // How often a kind's tiles changed: the still part (the whole tile) and the live layer
    // (which changes with the whole tile too).
    struct Generations {
        quint64 still = 0;
        quint64 live = 0;
    };

    struct TileVisual {
        AnimatedValue drop{0.0};
        AnimatedValue bounce{0.0};
        AnimatedValue label{0.0};
    };

    TileVisual& visual(const QString& id);
    const TileVisual* findVisual(const QString& id) const;
    void paintContent(QPainter& painter, const DockEntry& entry, const QRectF& frame, const TileState& state,
                      const DockSettings& settings);
    void paintLayered(QPainter& painter, const DockEntry& entry, const QRectF& frame, const TileState& state,
                      const DockSettings& settings, double drop);
    void paintWidget(QPainter& painter, const QRectF& frame, const WidgetTileParams& params,
                     const DockSettings& settings);
    // The widget's live layer over its still pixels, drawn again in place when it changed.
    // Null when no copy can be kept: the caller then draws the whole tile.
    const QPixmap* livePixels(WidgetTilePainter& widget, const WidgetPixelsKey& key, const QPixmap& still,
                              const QRectF& frame, const WidgetTileParams& params,
                              const DockSettings& settings, QPainter::RenderHints hints);
    // Runs the frames of the tile states; `repaintAll` repaints the whole view at once (a
    // label that starts to fade needs no more than its own frames).
    void startFrames(bool repaintAll = true);
    bool stepFrame(qint64 nowMs);

    Sources m_sources;
    AnimationDriver& m_driver;
    WidgetPainterFactory m_widgetFactory;
    std::map<WidgetKind, std::unique_ptr<WidgetTilePainter>> m_widgetPainters;
    // Widget tiles drawn once per size step and content, so a magnifying sweep lays out their
    // text only when it changes; drawn again when the kind repaints, dropped when the settings
    // change.
    QCache<WidgetPixelsKey, KeptPixels> m_widgetPixels{1024 * 1024};
    DockSettings m_widgetPixelSettings;
    // The tiles with a live layer (a clock's hands) keep their still pixels above and redraw the
    // layer over a copy of them when the kind's live generation moved on. A few sizes suffice: a
    // sweep draws each size again within the second anyway.
    QCache<WidgetPixelsKey, KeptPixels> m_livePixels{256 * 1024};
    std::map<WidgetKind, Generations> m_generations;
    QHash<QString, TileVisual> m_visuals;
    QSet<QString> m_stackOpen;
    QSet<QString> m_bouncing;
    // What the last frame step saw moving: drop or bounce layers, and fading labels.
    bool m_layersMoved = false;
    QSet<QString> m_fading;
    QString m_dropTarget;
};

} // namespace orvik
