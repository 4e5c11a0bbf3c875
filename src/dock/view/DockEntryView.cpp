#include "dock/view/DockEntryView.h"

#include "animation/AnimationDriver.h"
#include "dock/icons/AppIconView.h"
#include "dock/icons/FolderIcon.h"
#include "dock/icons/IconCache.h"
#include "dock/icons/TrashIcon.h"
#include "dock/look/BadgeView.h"
#include "dock/look/DockLabel.h"
#include "dock/look/DockSeparator.h"
#include "dock/look/PictureBounds.h"
#include "dock/look/RunningIndicator.h"
#include "dock/view/SymbolWidgetTile.h"
#include "painting/DockColors.h"
#include "painting/ScaledPixmap.h"
#include "system/BadgeMonitor.h"
#include "system/FolderCache.h"
#include "system/ScriptRunner.h"
#include "system/ScriptTexts.h"
#include "widgets/TrashMonitor.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace orvik {

namespace {

// The drop highlight glides in and out with a critically damped 0.2 s spring.
const Animation dropAnimation = Animation::spring(0.2, 1.0);
// The bounce: out and back in 0.3 s each, for ever; home again in 0.2 s.
const Animation bounceAnimation = Animation::easeInOut(0.3).repeatForever(true);
const Animation bounceEndAnimation = Animation::easeOut(0.2);
const Animation labelFade = Animation::easeInOut(0.2);
// Below this the drop highlight is not drawn at all.
constexpr double minimumDrop = 0.0005;

// Points `painter`, drawing into pixels of `size`, at `frame`: what is drawn in the frame fills
// them.
void drawFrameInto(QPainter& painter, const QSize& size, const QRectF& frame)
{
    painter.scale(size.width() / frame.width(), size.height() / frame.height());
    painter.translate(-frame.topLeft());
}

double transformScale(const QPainter& painter)
{
    return std::sqrt(std::abs(painter.worldTransform().determinant()));
}

} // namespace

DockEntryView::DockEntryView(Sources sources, AnimationDriver& driver, QObject* parent)
    : TilePainter(parent)
    , m_sources(std::move(sources))
    , m_driver(driver)
{
    Q_ASSERT(m_sources.icons);
    connect(m_sources.icons, &IconCache::changed, this, &TilePainter::repaintNeeded);
}

DockEntryView::~DockEntryView()
{
    m_driver.stop(this);
}

std::unique_ptr<DockEntryView> DockEntryView::createShared()
{
    Sources sources;
    sources.icons = &IconCache::shared();
    BadgeMonitor* badges = &BadgeMonitor::shared();
    sources.badge = [badges](const QString& path) { return badges->badge(path); };
    sources.isTrashFull = [] { return TrashMonitor::shared().isFull(); };
    FolderCache* folders = &FolderCache::shared();
    sources.folderListing = [folders](const QString& path, StackSort sort) {
        return folders->listing(path, sort);
    };
    auto view = std::make_unique<DockEntryView>(std::move(sources), AnimationDriver::shared());
    DockEntryView* raw = view.get();
    connect(badges, &BadgeMonitor::badgesChanged, raw, &TilePainter::repaintNeeded);
    connect(&TrashMonitor::shared(), &TrashMonitor::isFullChanged, raw, &TilePainter::repaintNeeded);
    connect(folders, &FolderCache::contentsChanged, raw, &TilePainter::repaintNeeded);
    return view;
}

void DockEntryView::openTrash()
{
    runAppleScript(ScriptTexts::openTrash());
}

// --- Tile states ---------------------------------------------------------------------------------

DockEntryView::TileVisual& DockEntryView::visual(const QString& id)
{
    return m_visuals[id];
}

const DockEntryView::TileVisual* DockEntryView::findVisual(const QString& id) const
{
    const auto found = m_visuals.constFind(id);
    return found == m_visuals.constEnd() ? nullptr : &found.value();
}

void DockEntryView::setDropTarget(const QString& id)
{
    if (id == m_dropTarget)
        return;
    const qint64 now = m_driver.nowMs();
    if (!m_dropTarget.isEmpty())
        visual(m_dropTarget).drop.setTarget(0, dropAnimation, now);
    m_dropTarget = id;
    if (!id.isEmpty())
        visual(id).drop.setTarget(1, dropAnimation, now);
    startFrames();
}

void DockEntryView::setBouncing(const QString& id, bool bouncing)
{
    if (bouncing == m_bouncing.contains(id))
        return;
    const qint64 now = m_driver.nowMs();
    if (bouncing) {
        m_bouncing.insert(id);
        visual(id).bounce.setTarget(1, bounceAnimation, now);
    } else {
        m_bouncing.remove(id);
        // Home from wherever the swing is now.
        TileVisual& tile = visual(id);
        tile.bounce.setValue(tile.bounce.value(now));
        tile.bounce.setTarget(0, bounceEndAnimation, now);
    }
    startFrames();
}

bool DockEntryView::isBouncing(const QString& id) const
{
    return m_bouncing.contains(id);
}

void DockEntryView::setShowsStack(const QString& id, bool shows)
{
    if (shows == m_stackOpen.contains(id))
        return;
    if (shows)
        m_stackOpen.insert(id);
    else
        m_stackOpen.remove(id);
    emit repaintNeeded();
}

void DockEntryView::retainTiles(const QSet<QString>& ids)
{
    TilePainter::retainTiles(ids);
    for (auto it = m_visuals.begin(); it != m_visuals.end();) {
        if (ids.contains(it.key()))
            ++it;
        else
            it = m_visuals.erase(it);
    }
    m_bouncing.intersect(ids);
    m_stackOpen.intersect(ids);
    if (!ids.contains(m_dropTarget))
        m_dropTarget.clear();
}

double DockEntryView::dropProgress(const QString& id) const
{
    const TileVisual* tile = findVisual(id);
    return tile ? tile->drop.value(m_driver.nowMs()) : 0.0;
}

double DockEntryView::bounceOffset(const QString& id, const DockSettings& settings) const
{
    const TileVisual* tile = findVisual(id);
    return tile ? tile->bounce.value(m_driver.nowMs()) * bounceHeight * settings.iconSize : 0.0;
}

double DockEntryView::labelOpacity(const QString& id) const
{
    const TileVisual* tile = findVisual(id);
    return tile ? std::clamp(tile->label.value(m_driver.nowMs()), 0.0, 1.0) : 0.0;
}

QPointF DockEntryView::contentOffset(const QString& id, const DockSettings& settings,
                                     DockPosition position) const
{
    const double lift = bounceOffset(id, settings);
    switch (position) {
    case DockPosition::left:
        return QPointF(lift, 0);
    case DockPosition::right:
        return QPointF(-lift, 0);
    case DockPosition::bottom:
        break;
    }
    return QPointF(0, -lift);
}

bool DockEntryView::wantsLabel(const DockEntry& entry, const TileState& state) const
{
    return state.showsLabel && !state.isPlaceholder && !state.isCollapsed &&
           !m_stackOpen.contains(entry.id) && !labelFor(entry).isEmpty();
}

// --- Widget tiles --------------------------------------------------------------------------------

void DockEntryView::setWidgetPainterFactory(WidgetPainterFactory factory)
{
    m_widgetFactory = std::move(factory);
    m_widgetPainters.clear();
    m_widgetPixels.clear();
    m_livePixels.clear();
    emit repaintNeeded();
}

void DockEntryView::paintWidget(QPainter& painter, const QRectF& frame, const WidgetTileParams& params,
                                const DockSettings& settings)
{
    WidgetTilePainter& widget = widgetPainter(params.kind);
    const QTransform& world = painter.worldTransform();
    if (world.type() > QTransform::TxScale || frame.isEmpty()) {
        widget.paint(painter, frame, params, settings);
        return;
    }
    if (!(settings == m_widgetPixelSettings)) {
        m_widgetPixels.clear();
        m_livePixels.clear();
        m_widgetPixelSettings = settings;
    }
    // At rest a tile is drawn at its own size; magnified, at the next size step up (as icons
    // are), so a sweep renders each tile a few times instead of every frame.
    const double scale = std::max(
        transformScale(painter) * (painter.device() ? painter.device()->devicePixelRatioF() : 1.0), 0.01);
    const QSizeF device = frame.size() * scale;
    const double longer = std::max(device.width(), device.height());
    if (!(longer <= PictureBounds::largestSide)) {
        widget.paint(painter, frame, params, settings);
        return;
    }
    const double step = std::abs(params.size - settings.iconSize) < 1e-6
                            ? std::ceil(longer)
                            : IconCache::bucketSide(static_cast<int>(std::ceil(longer)));
    const double ratio = step / longer;
    // Rounded up, but not over a rounding error: the longer side is the step itself, so that
    // one step is one rendering whatever the frame it was reached from.
    const auto side = [ratio](double length) {
        return std::max(1, static_cast<int>(std::ceil(length * ratio - 1e-6)));
    };
    const QSize size(side(device.width()), side(device.height()));
    // A tile larger than its screen is drawn as it is, never kept as a picture.
    if (!PictureBounds::fits(size, painter.device())) {
        widget.paint(painter, frame, params, settings);
        return;
    }
    WidgetPixelsKey key;
    key.kind = params.kind;
    key.size = size;
    key.compact = params.compact;
    key.widthScale = params.widthScale;
    key.heightScale = params.heightScale;
    key.isPreview = params.isPreview;
    const quint64 generation = m_generations[params.kind].still;
    KeptPixels* still = m_widgetPixels.object(key);
    if (!still || still->generation != generation) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHints(painter.renderHints());
            drawFrameInto(p, size, frame);
            widget.paintStill(p, frame, params, settings);
        }
        QPixmap drawn = QPixmap::fromImage(std::move(image));
        if (still) {
            // A stale rendering stays under its key until it is drawn again: emptied when the
            // kind changed, each size would come back as a new entry during the next sweep, and
            // the memory a sweep holds would grow with it.
            still->pixels = std::move(drawn);
            still->generation = generation;
        } else {
            auto* made = new KeptPixels{drawn, generation};
            if (!m_widgetPixels.insert(key, made, qsizetype(size.width()) * size.height() * 4)) {
                if (widget.hasLiveLayer())
                    widget.paint(painter, frame, params, settings);
                else
                    drawScaledPixmap(painter, frame, drawn, QRectF(drawn.rect()));
                return;
            }
            still = made;
        }
    }
    const QPixmap* shown = &still->pixels;
    if (widget.hasLiveLayer()) {
        shown = livePixels(widget, key, still->pixels, frame, params, settings, painter.renderHints());
        if (!shown) {
            widget.paint(painter, frame, params, settings);
            return;
        }
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawScaledPixmap(painter, frame, *shown, QRectF(shown->rect()));
    painter.restore();
}

const QPixmap* DockEntryView::livePixels(WidgetTilePainter& widget, const WidgetPixelsKey& key,
                                         const QPixmap& still, const QRectF& frame,
                                         const WidgetTileParams& params, const DockSettings& settings,
                                         QPainter::RenderHints hints)
{
    const quint64 generation = m_generations[key.kind].live;
    KeptPixels* live = m_livePixels.object(key);
    if (live && live->generation == generation)
        return &live->pixels;
    std::unique_ptr<KeptPixels> made;
    if (!live) {
        made = std::make_unique<KeptPixels>();
        // From an image, so the pixmap keeps its alpha channel whatever the screen's depth.
        made->pixels = QPixmap::fromImage(QImage(key.size, QImage::Format_ARGB32_Premultiplied));
        live = made.get();
    }
    // Drawn into the pixmap itself: the second that passed costs no new image and no copy.
    {
        QPainter p(&live->pixels);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawPixmap(0, 0, still);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setRenderHints(hints);
        drawFrameInto(p, key.size, frame);
        widget.paintLive(p, frame, params, settings);
    }
    live->generation = generation;
    if (made &&
        !m_livePixels.insert(key, made.release(), qsizetype(key.size.width()) * key.size.height() * 4))
        return nullptr;
    return &live->pixels;
}

WidgetTilePainter& DockEntryView::widgetPainter(WidgetKind kind)
{
    auto found = m_widgetPainters.find(kind);
    if (found == m_widgetPainters.end()) {
        std::unique_ptr<WidgetTilePainter> painter = m_widgetFactory ? m_widgetFactory(kind) : nullptr;
        if (!painter)
            painter = std::make_unique<SymbolWidgetTile>();
        connect(painter.get(), &WidgetTilePainter::repaintNeeded, this, [this, kind] {
            Generations& generations = m_generations[kind];
            ++generations.still;
            ++generations.live;
            emit widgetRepaintNeeded(kind);
        });
        connect(painter.get(), &WidgetTilePainter::liveRepaintNeeded, this, [this, kind] {
            ++m_generations[kind].live;
            emit widgetRepaintNeeded(kind);
        });
        found = m_widgetPainters.emplace(kind, std::move(painter)).first;
    }
    return *found->second;
}

WidgetTileParams DockEntryView::widgetParams(const DockEntry& entry, const TileState& state,
                                             const DockSettings& settings)
{
    WidgetTileParams params;
    if (const auto* widget = entry.content.asWidget())
        params.kind = widget->kind;
    params.size = settings.iconSize * state.scale;
    params.compact = state.isVertical();
    params.widthScale = entry.widthScale;
    params.heightScale = entry.heightScale;
    params.isPreview = state.isPreview;
    return params;
}

// --- Painting ------------------------------------------------------------------------------------

void DockEntryView::brighten(QImage& image, double amount)
{
    if (!(amount > 0))
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int add = static_cast<int>(std::lround(std::min(amount, 1.0) * 255));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 0)
                continue;
            // Premultiplied: adding `amount` to a colour adds amount × alpha to its stored value.
            const int lift = add * alpha / 255;
            line[x] = qRgba(std::min(alpha, qRed(pixel) + lift), std::min(alpha, qGreen(pixel) + lift),
                            std::min(alpha, qBlue(pixel) + lift), alpha);
        }
    }
}

void DockEntryView::paint(QPainter& painter, const DockEntry& entry, const QRectF& frame,
                          const TileState& state, const DockSettings& settings)
{
    if (state.isPlaceholder || state.isCollapsed || frame.isEmpty())
        return;
    const double drop = dropProgress(entry.id);
    const QPointF offset = contentOffset(entry.id, settings, state.position);
    painter.save();
    painter.translate(offset);
    if (drop > minimumDrop)
        paintLayered(painter, entry, frame, state, settings, drop);
    else
        paintContent(painter, entry, frame, state, settings);
    painter.restore();
}

QRectF DockEntryView::reach(const DockEntry& entry, const QRectF& frame, const TileState& state,
                            const DockSettings& settings) const
{
    const QRectF shown = frame.translated(contentOffset(entry.id, settings, state.position));
    // Each tile draws inside its frame, unless it glows as a drop target; a pixel more covers the
    // edge a fractional frame smooths into its neighbours. An app's running mark and badge stand
    // out of it, and a folder's fan, so a moving tile repaints no more than it draws.
    using Case = DockEntry::Content::Case;
    const Case which = entry.content.which();
    if (dropProgress(entry.id) > minimumDrop) {
        // As far as the drop highlight's layer reaches: the marks, badges and the growth all
        // stay within half a tile of the bounced frame.
        const double margin = std::max(frame.width(), frame.height()) * 0.5 + 1;
        return shown.adjusted(-margin, -margin, margin, margin);
    }
    QRectF area = shown.adjusted(-1, -1, 1, 1);
    switch (which) {
    case Case::widget:
    case Case::separator:
    case Case::spacer:
    case Case::trash:
        return area;
    case Case::folder: {
        // The fan's last entry turns out past the square's corner, its shadow 3 pt beyond.
        const double margin = std::min(frame.width(), frame.height()) * 0.12 + 6;
        return shown.adjusted(-margin, -margin, margin, margin);
    }
    case Case::app:
        break;
    }
    const auto* app = entry.content.asApp();
    if (state.isRunning && settings.indicatorStyle != IndicatorStyle::none) {
        // The glow blurs by 8, which spreads three deviations (4 each) beyond the mark.
        const double glow = settings.indicatorStyle == IndicatorStyle::glow ? 14 : 1;
        area |= RunningIndicator::frameFor(shown, settings.indicatorStyle, state.position, settings.padding)
                    .adjusted(-glow, -glow, glow, glow);
    }
    if (settings.showBadges && m_sources.badge) {
        const QString text = m_sources.badge(app->path);
        if (!text.isEmpty()) {
            // With its shadow's room and a pixel for the text measured on another device.
            const double s = settings.iconSize * state.scale;
            area |= BadgeView::frameFor(shown, text, s).adjusted(-6, -6, 6, 6);
        }
    }
    return area;
}

std::optional<QRectF> DockEntryView::overlayReach(const DockEntry& entry, const QRectF& frame,
                                                  const TileState& state, const DockSettings&) const
{
    if (!wantsLabel(entry, state) && labelOpacity(entry.id) <= 0)
        return QRectF();
    const QString label = labelFor(entry);
    if (label.isEmpty())
        return QRectF();
    // The capsule's border is centred on its edge; a pixel more covers its antialiasing.
    return DockLabel::frameFor(frame, label, state.position, nullptr, state.labelWidth)
        .adjusted(-2, -2, 2, 2);
}

void DockEntryView::paintLayered(QPainter& painter, const DockEntry& entry, const QRectF& frame,
                                 const TileState& state, const DockSettings& settings, double drop)
{
    // The content with its overhanging marks goes into a layer that is brightened and then
    // drawn grown about the tile's centre.
    const double margin = std::max(frame.width(), frame.height()) * 0.5;
    const QRectF area = frame.adjusted(-margin, -margin, margin, margin);
    const double pixelScale = std::max(
        1.0, transformScale(painter) * (painter.device() ? painter.device()->devicePixelRatioF() : 1.0));
    const QSizeF pixels = area.size() * pixelScale;
    // A layer larger than the screen (or one that cannot be made) is not made: the tile is drawn
    // as it is, without its glow.
    QImage layer;
    if (const std::optional<QSize> size = PictureBounds::pixelsFor(pixels, painter.device()))
        layer = QImage(*size, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) {
        paintContent(painter, entry, frame, state, settings);
        return;
    }
    layer.setDevicePixelRatio(pixelScale);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(painter.renderHints());
        layerPainter.translate(-area.topLeft());
        paintContent(layerPainter, entry, frame, state, settings);
    }
    brighten(layer, dropTargetBrightness * drop);
    const double scale = 1 + (dropTargetScale - 1) * drop;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(frame.center());
    painter.scale(scale, scale);
    painter.translate(-frame.center());
    painter.drawImage(area, layer);
    painter.restore();
}

void DockEntryView::paintContent(QPainter& painter, const DockEntry& entry, const QRectF& frame,
                                 const TileState& state, const DockSettings& settings)
{
    using Case = DockEntry::Content::Case;
    const double side = std::min(frame.width(), frame.height());
    switch (entry.content.which()) {
    case Case::app: {
        const auto* app = entry.content.asApp();
        AppIconView::paint(painter, frame, app->path, settings, *m_sources.icons);
        if (state.isRunning) {
            const QRectF mark =
                RunningIndicator::frameFor(frame, settings.indicatorStyle, state.position, settings.padding);
            RunningIndicator::paint(painter, mark, settings.indicatorStyle,
                                    toQColor(settings.indicatorColor));
        }
        if (settings.showBadges && m_sources.badge) {
            const QString text = m_sources.badge(app->path);
            if (!text.isEmpty()) {
                const double s = settings.iconSize * state.scale;
                BadgeView::paint(painter, BadgeView::frameFor(frame, text, s, painter.device()), text, s);
            }
        }
        return;
    }
    case Case::spacer:
        return;
    case Case::separator:
        DockSeparator::paint(painter, frame, settings, state.isVertical());
        return;
    case Case::widget: {
        paintWidget(painter, frame, widgetParams(entry, state, settings), settings);
        return;
    }
    case Case::folder: {
        const auto* folder = entry.content.asFolder();
        const QList<QUrl> listing = settings.folderStackPreview && m_sources.folderListing
                                        ? m_sources.folderListing(folder->path, folder->sort)
                                        : QList<QUrl>();
        FolderIcon::paint(painter, frame, folder->path, listing, side, settings, *m_sources.icons);
        return;
    }
    case Case::trash:
        TrashIcon::paint(painter, frame, m_sources.isTrashFull && m_sources.isTrashFull(), side,
                         *m_sources.icons);
        return;
    }
}

void DockEntryView::paintOverlay(QPainter& painter, const DockEntry& entry, const QRectF& frame,
                                 const TileState& state, const DockSettings&)
{
    const bool wanted = wantsLabel(entry, state);
    const TileVisual* existing = findVisual(entry.id);
    if (!wanted && (!existing || (existing->label.target() == 0 && labelOpacity(entry.id) <= 0)))
        return;
    TileVisual& tile = visual(entry.id);
    const double target = wanted ? 1.0 : 0.0;
    if (tile.label.target() != target) {
        tile.label.setTarget(target, labelFade, m_driver.nowMs());
        // Called while painting: the fade's own frames repaint the label, nothing else.
        startFrames(false);
    }
    const double opacity = labelOpacity(entry.id);
    if (opacity <= 0)
        return;
    const QString label = labelFor(entry);
    if (label.isEmpty())
        return;
    DockLabel::paint(painter,
                     DockLabel::frameFor(frame, label, state.position, painter.device(), state.labelWidth),
                     label, opacity);
}

void DockEntryView::warmOverlay(QPainter& painter, const DockEntry& entry, const QRectF& frame,
                                const TileState& state, const DockSettings&)
{
    if (state.isPlaceholder || state.isCollapsed || m_stackOpen.contains(entry.id))
        return;
    const QString label = labelFor(entry);
    if (label.isEmpty())
        return;
    DockLabel::paint(painter,
                     DockLabel::frameFor(frame, label, state.position, painter.device(), state.labelWidth),
                     label);
}

// --- Frames --------------------------------------------------------------------------------------

void DockEntryView::startFrames(bool repaintAll)
{
    if (repaintAll)
        emit repaintNeeded();
    m_driver.run(this, [this](qint64 now) { return stepFrame(now); });
}

bool DockEntryView::stepFrame(qint64 nowMs)
{
    // A glowing drop target or a bouncing tile repaints the view; a label that only fades, its
    // own capsule. The step after the last change repaints what the change ended on.
    bool moving = false;
    QSet<QString> fading;
    for (auto it = m_visuals.cbegin(); it != m_visuals.cend(); ++it) {
        moving = moving || it->drop.isAnimating(nowMs) || it->bounce.isAnimating(nowMs);
        if (it->label.isAnimating(nowMs))
            fading.insert(it.key());
    }
    if (moving || m_layersMoved) {
        emit repaintNeeded();
    } else {
        for (const QString& id : std::as_const(fading))
            emit overlayRepaintNeeded(id);
        for (const QString& id : std::as_const(m_fading)) {
            if (!fading.contains(id))
                emit overlayRepaintNeeded(id);
        }
    }
    const bool running = moving || !fading.isEmpty();
    m_layersMoved = moving;
    m_fading = running ? std::move(fading) : QSet<QString>();
    return running;
}

} // namespace orvik
