#pragma once

#include "animation/AnimatedValue.h"
#include "dock/stacks/DroppedFiles.h"
#include "dock/view/DockDrag.h"
#include "dock/view/DockFrameStore.h"
#include "dock/view/DockLayout.h"
#include "dock/view/DockPoof.h"
#include "dock/view/TilePainter.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvik {

class AnimationDriver;
class DockPointer;
class DockStore;
class RunningAppsMonitor;

// The dock strip: the plate and the row of tiles, magnified under the pointer. One widget
// paints everything; where each tile stands comes from DockLayout, a pure function of the
// tiles, the settings, the pointer and the drag, and the tiles themselves are drawn by a
// TilePainter.
//
// The real dock follows the shared DockPointer that the dock tick feeds. The settings window's
// preview (isPreview) always lays out as a bottom dock, follows its own hover instead, and may
// be drawn smaller with setViewScale(); its coordinates ("dock" space) stay those of the
// full-size view.
//
// Changes glide: a pointer move or a store change made inside an AnimationTransaction retargets
// every tile's scale (and moves reordered tiles) under that transaction's animation; frames are
// drawn only while something moves, and a resting pointer costs nothing.
class DockView : public QWidget {
    Q_OBJECT

public:
    // The real dock (or, with `isPreview`, the settings preview) on the shared pointer and the
    // shared animation driver. `running` may be null: then no app counts as running.
    DockView(DockStore& store, RunningAppsMonitor* running, bool isPreview = false,
             QWidget* parent = nullptr);
    DockView(DockStore& store, RunningAppsMonitor* running, bool isPreview, DockPointer& pointer,
             AnimationDriver& driver, QWidget* parent = nullptr);
    ~DockView() override;

    bool isPreview() const { return m_isPreview; }

    // The preview is drawn at this scale; its layout keeps the full-size coordinates.
    void setViewScale(double scale);
    double viewScale() const { return m_viewScale; }
    // The view's size in its own coordinates.
    QSizeF logicalSize() const;
    QPointF toLogical(const QPointF& widgetPoint) const { return widgetPoint / m_viewScale; }

    void setTilePainter(std::unique_ptr<TilePainter> painter);
    TilePainter& tilePainter() const { return *m_tilePainter; }

    // --- Drag state (driven by the drag handling) -------------------------------------------
    const std::optional<DockDrag>& drag() const { return m_drag; }
    // Relays the row out under AnimationTransaction::current() (no animation outside one).
    void setDrag(const std::optional<DockDrag>& drag);
    QPointF dragLocation() const { return m_dragLocation; }
    void setDragLocation(const QPointF& location);
    const QList<DockPoof>& poofs() const { return m_poofs; }
    void setPoofs(const QList<DockPoof>& poofs);
    DockFrameStore& frameStore() { return m_frameStore; }
    const DockFrameStore& frameStore() const { return m_frameStore; }

    // --- Fitting the screen edge ---------------------------------------------------------------
    // How long the dock may be along its screen edge; unset (the preview), it is never shrunk.
    void setEdgeLength(std::optional<double> length);
    // Whether the tiles may magnify: not where the window is no deeper than the dock at rest.
    void setMagnificationAllowed(bool allowed);
    // The settings the dock is laid out and drawn with: the store's, with the icon size made
    // smaller when the tiles would not fit the edge (DockGeometry::fittedToLength), and without
    // magnification where it is not allowed.
    const DockSettings& settings() const;

    // --- What the view shows -----------------------------------------------------------------
    // The tiles as the store builds them (before any drag reordering), and as drawn.
    const QList<DockEntry>& entries() const;
    const QList<DockEntry>& shownEntries() const;
    DockPosition effectivePosition() const;
    bool isVertical() const { return DockLayout::isVertical(effectivePosition()); }
    // The pointer the layout follows, in view coordinates.
    std::optional<QPointF> pointer() const;
    // The tile under the pointer, empty for none.
    QString hoveredId() const;
    // Where a tile is headed and where it is drawn right now (view coordinates).
    std::optional<QRectF> targetFrame(const QString& id) const;
    std::optional<QRectF> presentedFrame(const QString& id) const;
    double targetScale(const QString& id) const;
    double presentedScale(const QString& id) const;
    QRectF targetPlate() const;
    QRectF presentedPlate() const;
    // The shown tile under a view point, -1 for none.
    int tileIndexAt(const QPointF& logicalPoint) const;
    bool isAnimating() const;
    // The band along the screen edge in which the pointer magnifies, across the whole view
    // length (view coordinates): the part of the panel that has to take the pointer.
    QRectF pointerBand() const;

    // Counters for tests and benchmarks: layout passes and paints so far.
    int layoutPasses() const { return m_layoutPasses; }
    int paintCount() const { return m_paintCount; }

    // --- Hooks -------------------------------------------------------------------------------
    // Files dropped on a tile; when unset or when it answers false, the drop goes to the plate.
    using TileDropHandler = std::function<bool(const DockEntry& entry, const QList<QUrl>& urls)>;
    void setTileDropHandler(TileDropHandler handler) { m_tileDropHandler = std::move(handler); }
    // Window previews of the real dock: hover an app tile (its screen rectangle), or leave.
    struct WindowPreviewHooks {
        std::function<void(const QString& appPath, const QRect& screenRect)> hover;
        std::function<void()> leave;
    };
    void setWindowPreviewHooks(WindowPreviewHooks hooks) { m_windowPreviewHooks = std::move(hooks); }
    // Draws the lifted icon and the puffs of the settings preview over the tiles.
    using PreviewOverlayPainter = std::function<void(QPainter& painter, const DockView& view)>;
    void setPreviewOverlayPainter(PreviewOverlayPainter painter)
    {
        m_previewOverlayPainter = std::move(painter);
    }
    // Draws that layer over the whole of `area`, a widget that holds this view, rather than
    // inside the view: a tile dragged off the preview's dock is then seen whole wherever the
    // pointer takes it within the area.
    void setPreviewOverlayArea(QWidget* area);

    // The folders whose launchers count as installed (see DroppedFiles::addToDock); unset,
    // the shared app catalog's.
    void setApplicationFolders(std::function<QStringList()> folders)
    {
        m_applicationFolders = std::move(folders);
    }
    // Told of the launchers a drop on the plate leaves out, with why; unset, only the store's
    // beep says so.
    void setLauncherRefusal(DroppedFiles::Refusal refusal) { m_launcherRefusal = std::move(refusal); }

    // Files dropped on the plate, as DroppedFiles::load() read them: the trusted apps and the
    // folders among them join the dock, by the same rule as files dropped on a tile that takes
    // none. None dropped, nothing happens.
    void handleBarDrop(const QList<QUrl>& files);

    QSize sizeHint() const override;

signals:
    void hoveredIdChanged(const QString& id);
    // The tiles or their order changed (not on pointer moves).
    void entriesChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void connectSources();
    void contentChanged();
    void ensureContent() const;
    void rebuildContent(const Animation& animation);
    void relayout(const Animation& animation);
    void present(qint64 nowMs);
    // Presents the row at `nowMs` and repaints only what moved: the old and new reach of every
    // tile whose frame changed with its overlay, the ends of the plate that moved, and the
    // labels of the tiles hovered before and now, as one rectangle.
    void presentChanges(qint64 nowMs);
    // Draws the plate, the tiles and their overlays; with `area`, only the tiles that reach it.
    void paintArea(QPainter& painter, const std::optional<QRect>& area);
    // Repaints the overlay of one tile (its label fading).
    void repaintOverlay(const QString& id);
    QRectF labelBand(const QRectF& tile) const;
    // Draws every tile once at each size the magnification can give it, and its hover label,
    // off screen, so the pixmaps, glyphs and text shapes a sweep needs are made while the dock
    // rests rather than during the first sweep.
    void warmCaches();
    void startFrames();
    bool stepFrame(qint64 nowMs);
    void handlePreviewHover(const std::optional<QPointF>& location);
    void repaintWidgetTiles(WidgetKind kind);
    void updateWindowPreview();
    TileState stateFor(int index) const;
    // Whether the tile at `index` lies past the view at rest: a row longer than the screen's edge
    // (its tiles at their smallest) runs past it, and such a tile is never drawn.
    bool liesBeyondView(qsizetype index) const;
    QSet<QString> runningPathSet() const;

    DockStore& m_store;
    QPointer<RunningAppsMonitor> m_running;
    const bool m_isPreview;
    DockPointer& m_pointer;
    AnimationDriver& m_driver;
    std::unique_ptr<TilePainter> m_tilePainter;
    double m_viewScale = 1;

    // View state.
    std::optional<QPointF> m_previewHover;
    std::optional<DockDrag> m_drag;
    QPointF m_dragLocation;
    QList<DockPoof> m_poofs;
    DockFrameStore m_frameStore;

    // Derived from the store, the running apps and the drag; rebuilt lazily, once per turn of
    // the event loop however many store signals arrive.
    mutable bool m_contentDirty = true;
    std::optional<Animation> m_pendingAnimation;
    QList<DockEntry> m_entries;
    QList<DockEntry> m_shown;
    std::optional<double> m_edgeLength;
    bool m_magnificationAllowed = true;
    DockSettings m_settings;
    QSet<QString> m_runningPaths;
    DockLayout m_layout;

    // One animated scale and one animated main-axis shift per shown tile; the shift carries a
    // tile from its old slot to its new one when the row is reordered.
    std::vector<AnimatedValue> m_scaleValues;
    std::vector<AnimatedValue> m_shiftValues;
    AnimatedValue m_plateStartShift;
    AnimatedValue m_plateEndShift;
    std::vector<double> m_presentedScales;
    std::vector<DockLayoutTile> m_presented;
    std::vector<DockLayoutTile> m_target;
    QRectF m_presentedPlate;
    QRectF m_targetPlate;
    QSizeF m_layoutSize;
    int m_hovered = -1;
    // The hovered tile as last presented, whose label the next presentation repaints.
    int m_paintedHovered = -1;
    QString m_hoveredId;
    bool m_framesRunning = false;

    TileDropHandler m_tileDropHandler;
    std::function<QStringList()> m_applicationFolders;
    DroppedFiles::Refusal m_launcherRefusal;
    WindowPreviewHooks m_windowPreviewHooks;
    PreviewOverlayPainter m_previewOverlayPainter;
    class PreviewOverlayLayer;
    QPointer<QWidget> m_previewOverlayLayer;
    // Whether the layer drew something at the last paint, which the next one has to clear.
    bool m_previewOverlayShown = false;

    int m_layoutPasses = 0;
    int m_paintCount = 0;
    bool m_cachesWarmed = false;
};

} // namespace orvik
