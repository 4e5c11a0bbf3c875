#include "dock/view/DockView.h"

#include "animation/AnimationDriver.h"
#include "animation/AnimationTransaction.h"
#include "dock/look/DockBackground.h"
#include "dock/look/DockLabel.h"
#include "dock/panel/DockPointer.h"
#include "dock/stacks/DroppedFiles.h"
#include "dock/view/DefaultTilePainter.h"
#include "model/DockGeometry.h"
#include "model/DockStore.h"
#include "platform/AppCatalog.h"
#include "system/RunningAppsMonitor.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QHash>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace orvik {

namespace {

// Along the dock: x on a bottom dock, y on a side dock.
double mainStart(const QRectF& rect, bool vertical)
{
    return vertical ? rect.top() : rect.left();
}

// `value` within `least` … `most`; `least` for a value that is not a number.
double boundedTo(double value, double least, double most)
{
    return value >= least ? std::min(value, most) : least;
}

// `rect` moved into `area`, and cut to it where it is larger.
QRectF keptWithin(QRectF rect, const QRectF& area)
{
    if (area.contains(rect))
        return rect;
    const double width = boundedTo(rect.width(), 0, area.width());
    const double height = boundedTo(rect.height(), 0, area.height());
    return QRectF(boundedTo(rect.left(), area.left(), area.right() - width),
                  boundedTo(rect.top(), area.top(), area.bottom() - height), width, height);
}

} // namespace

// The preview's drag layer over the area that holds the view: transparent to the pointer, so
// the view under it keeps its hover and its drag, and following the area's size.
class DockView::PreviewOverlayLayer final : public QWidget {
public:
    PreviewOverlayLayer(DockView& view, QWidget& area)
        : QWidget(&area)
        , m_view(view)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(area.rect());
        area.installEventFilter(this);
        show();
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        if (!m_view.m_previewOverlayPainter)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(m_view.mapTo(parentWidget(), QPointF(0, 0)));
        painter.scale(m_view.viewScale(), m_view.viewScale());
        m_view.m_previewOverlayPainter(painter, m_view);
    }

private:
    DockView& m_view;
};

DockView::DockView(DockStore& store, RunningAppsMonitor* running, bool isPreview, QWidget* parent)
    : DockView(store, running, isPreview, DockPointer::shared(), AnimationDriver::shared(), parent)
{}

DockView::DockView(DockStore& store, RunningAppsMonitor* running, bool isPreview, DockPointer& pointer,
                   AnimationDriver& driver, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_running(running)
    , m_isPreview(isPreview)
    , m_pointer(pointer)
    , m_driver(driver)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAcceptDrops(true);
    // Only the preview follows its own hover; the real dock gets its pointer from the tick.
    // Tooltips need no tracking: Qt arms them on every move without a button held.
    setMouseTracking(m_isPreview);
    setTilePainter(std::make_unique<DefaultTilePainter>());
    connectSources();
    rebuildContent(Animation::immediate());
}

DockView::~DockView()
{
    m_driver.stop(this);
    delete m_previewOverlayLayer;
}

void DockView::setPreviewOverlayArea(QWidget* area)
{
    delete m_previewOverlayLayer;
    m_previewOverlayLayer = area ? new PreviewOverlayLayer(*this, *area) : nullptr;
    update();
}

void DockView::connectSources()
{
    connect(&m_store, &DockStore::itemsChanged, this, &DockView::contentChanged);
    connect(&m_store, &DockStore::settingsChanged, this, &DockView::contentChanged);
    if (m_running)
        connect(m_running, &RunningAppsMonitor::regularAppPathsChanged, this, &DockView::contentChanged);
    if (!m_isPreview) {
        connect(&m_pointer, &DockPointer::locationChanged, this, [this] {
            ensureContent();
            relayout(AnimationTransaction::currentOr(Animation::immediate()));
        });
    }
}

void DockView::setTilePainter(std::unique_ptr<TilePainter> painter)
{
    if (m_tilePainter)
        disconnect(m_tilePainter.get(), nullptr, this, nullptr);
    m_tilePainter = std::move(painter);
    connect(m_tilePainter.get(), &TilePainter::repaintNeeded, this, qOverload<>(&QWidget::update));
    connect(m_tilePainter.get(), &TilePainter::widgetRepaintNeeded, this, &DockView::repaintWidgetTiles);
    connect(m_tilePainter.get(), &TilePainter::overlayRepaintNeeded, this, &DockView::repaintOverlay);
    update();
}

void DockView::repaintOverlay(const QString& id)
{
    if (m_contentDirty || m_viewScale != 1) {
        update();
        return;
    }
    const size_t count = std::min(static_cast<size_t>(m_shown.size()), m_presented.size());
    for (size_t i = 0; i < count; ++i) {
        if (m_shown[static_cast<qsizetype>(i)].id != id)
            continue;
        const int index = static_cast<int>(i);
        const QRectF& frame = m_presented[i].frame;
        const auto area =
            m_tilePainter->overlayReach(m_shown[index], frame, stateFor(index), m_settings);
        const QRectF damage = area ? *area : labelBand(frame);
        if (!damage.isEmpty())
            update(damage.toAlignedRect());
    }
}

void DockView::repaintWidgetTiles(WidgetKind kind)
{
    if (m_contentDirty) {
        update();
        return;
    }
    const size_t count = std::min(static_cast<size_t>(m_shown.size()), m_presented.size());
    for (size_t i = 0; i < count; ++i) {
        const auto* widget = m_shown[static_cast<qsizetype>(i)].content.asWidget();
        if (!widget || widget->kind != kind)
            continue;
        // As far as the tile draws, and never further than a drop target grown by an eighth
        // with its antialiased edge.
        const QRectF frame = m_presented[i].frame;
        const double margin = std::max(frame.width(), frame.height()) * 0.07 + 1;
        const QRectF area = frame.adjusted(-margin, -margin, margin, margin) &
                            m_tilePainter->reach(m_shown[static_cast<qsizetype>(i)], frame,
                                                 stateFor(static_cast<int>(i)), m_settings);
        update(QRectF(area.topLeft() * m_viewScale, area.size() * m_viewScale).toAlignedRect());
    }
}

void DockView::setViewScale(double scale)
{
    if (!(scale > 0) || scale == m_viewScale)
        return;
    m_viewScale = scale;
    ensureContent();
    relayout(Animation::immediate());
    updateGeometry();
}

QSizeF DockView::logicalSize() const
{
    return QSizeF(width() / m_viewScale, height() / m_viewScale);
}

QSize DockView::sizeHint() const
{
    ensureContent();
    const QSizeF size = DockGeometry::windowSize(m_entries, m_settings, isVertical()) * m_viewScale;
    return QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

void DockView::setEdgeLength(std::optional<double> length)
{
    if (length == m_edgeLength)
        return;
    m_edgeLength = length;
    contentChanged();
}

void DockView::setMagnificationAllowed(bool allowed)
{
    if (allowed == m_magnificationAllowed)
        return;
    m_magnificationAllowed = allowed;
    contentChanged();
}

const DockSettings& DockView::settings() const
{
    ensureContent();
    return m_settings;
}

DockPosition DockView::effectivePosition() const
{
    return m_isPreview ? DockPosition::bottom : m_store.settings().position;
}

std::optional<QPointF> DockView::pointer() const
{
    if (!m_isPreview)
        return m_pointer.location();
    if (m_drag)
        return m_drag->isSettling ? std::nullopt : std::optional<QPointF>(m_dragLocation);
    return m_previewHover;
}

// --- Content -------------------------------------------------------------------------------

void DockView::contentChanged()
{
    // Keep the animation of the change that asked for it; a later plain change does not
    // cancel it within the same turn.
    if (const auto animation = AnimationTransaction::current())
        m_pendingAnimation = animation;
    if (m_contentDirty)
        return;
    m_contentDirty = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_contentDirty)
                rebuildContent(m_pendingAnimation.value_or(Animation::immediate()));
        },
        Qt::QueuedConnection);
}

void DockView::ensureContent() const
{
    auto* self = const_cast<DockView*>(this);
    if (m_contentDirty) {
        self->rebuildContent(self->m_pendingAnimation.value_or(Animation::immediate()));
    } else if (logicalSize() != m_layoutSize) {
        // A hidden widget gets its resize event only when shown; readers must not wait.
        self->relayout(Animation::immediate());
        self->present(m_driver.nowMs());
    }
}

QSet<QString> DockView::runningPathSet() const
{
    QSet<QString> paths;
    if (m_running) {
        for (const QString& path : m_running->regularAppPaths())
            paths.insert(path);
    }
    return paths;
}

void DockView::rebuildContent(const Animation& animation)
{
    m_contentDirty = false;
    m_pendingAnimation.reset();
    const bool vertical = isVertical();

    // Where every tile is drawn now, to glide reordered tiles from their old slots.
    QHash<QString, double> oldStarts;
    QHash<QString, AnimatedValue> oldScales;
    const bool hadLayout = m_presented.size() == static_cast<size_t>(m_shown.size());
    for (qsizetype i = 0; hadLayout && i < m_shown.size(); ++i) {
        oldStarts.insert(m_shown[i].id, mainStart(m_presented[static_cast<size_t>(i)].frame, vertical));
        oldScales.insert(m_shown[i].id, m_scaleValues[static_cast<size_t>(i)]);
    }
    const QRectF oldPlate = m_presentedPlate;

    const QStringList running = m_running ? m_running->regularAppPaths() : QStringList();
    m_runningPaths = runningPathSet();
    m_entries = m_store.entries(running);
    m_settings = m_edgeLength
                     ? DockGeometry::fittedToLength(m_entries, m_store.settings(), vertical, *m_edgeLength)
                     : m_store.settings();
    m_settings.magnification = m_settings.magnification && m_magnificationAllowed;
    m_shown = DockLayout::reorderedEntries(m_entries, m_drag);
    const QString collapsedId = m_drag && m_drag->isOutside ? m_drag->id : QString();
    m_layout.setContent(m_shown, m_settings, effectivePosition(), collapsedId);
    QSet<QString> shownIds;
    for (const DockEntry& entry : std::as_const(m_shown))
        shownIds.insert(entry.id);
    m_tilePainter->retainTiles(shownIds);
    if (m_drag)
        shownIds.insert(m_drag->id);
    m_frameStore.retain(shownIds);

    const size_t count = static_cast<size_t>(m_shown.size());
    m_scaleValues.assign(count, AnimatedValue(1.0));
    m_shiftValues.assign(count, AnimatedValue(0.0));
    m_presentedScales.assign(count, 1.0);
    for (size_t i = 0; i < count; ++i) {
        const auto old = oldScales.constFind(m_shown[static_cast<qsizetype>(i)].id);
        if (old != oldScales.constEnd())
            m_scaleValues[i] = old.value();
    }

    relayout(animation);

    const qint64 now = m_driver.nowMs();
    present(now);
    if (hadLayout && !animation.isImmediate()) {
        for (size_t i = 0; i < count; ++i) {
            const auto old = oldStarts.constFind(m_shown[static_cast<qsizetype>(i)].id);
            if (old == oldStarts.constEnd())
                continue;
            const double delta = old.value() - mainStart(m_presented[i].frame, vertical);
            m_shiftValues[i].setValue(delta);
            m_shiftValues[i].setTarget(0, animation, now);
        }
        const double startDelta = mainStart(oldPlate, vertical) - mainStart(m_presentedPlate, vertical);
        const double oldEnd = vertical ? oldPlate.bottom() : oldPlate.right();
        const double newEnd = vertical ? m_presentedPlate.bottom() : m_presentedPlate.right();
        m_plateStartShift.setValue(startDelta);
        m_plateStartShift.setTarget(0, animation, now);
        m_plateEndShift.setValue(oldEnd - newEnd);
        m_plateEndShift.setTarget(0, animation, now);
        present(now);
    } else {
        m_plateStartShift.setValue(0);
        m_plateEndShift.setValue(0);
    }
    m_paintedHovered = m_hovered;
    startFrames();
    update();
    emit entriesChanged();
}

void DockView::relayout(const Animation& animation)
{
    ++m_layoutPasses;
    const QSizeF view = logicalSize();
    const bool resized = view != m_layoutSize;
    m_layoutSize = view;
    m_layout.magnify(pointer(), m_drag, view);
    const qint64 now = m_driver.nowMs();
    const std::vector<double>& scales = m_layout.scales();
    bool changed = false;
    for (size_t i = 0; i < scales.size(); ++i) {
        if (m_scaleValues[i].target() != scales[i]) {
            m_scaleValues[i].setTarget(scales[i], animation, now);
            changed = true;
        }
    }
    const QRectF plate = m_layout.place(scales, view, m_target);
    changed = changed || plate != m_targetPlate;
    m_targetPlate = plate;
    for (size_t i = 0; i < m_target.size(); ++i)
        m_frameStore.record(m_shown[static_cast<qsizetype>(i)].id, m_target[i].frame);

    const int hovered = m_layout.hoveredIndex();
    const QString hoveredId = hovered >= 0 ? m_shown[hovered].id : QString();
    const bool hoverChanged = hoveredId != m_hoveredId;
    m_hovered = hovered;
    if (hoverChanged) {
        m_hoveredId = hoveredId;
        emit hoveredIdChanged(m_hoveredId);
        updateWindowPreview();
    }
    if (resized) {
        present(now);
        m_paintedHovered = m_hovered;
        startFrames();
        update();
    } else if (changed || hoverChanged) {
        // A glide that starts now shows nothing new before its next frame: that frame presents
        // it, so several moves between two frames still make one paint.
        if (animation.isImmediate() || !isAnimating())
            presentChanges(now);
        startFrames();
    }
}

void DockView::warmCaches()
{
    ensureContent();
    const DockSettings& settings = m_settings;
    if (m_target.size() != static_cast<size_t>(m_shown.size()))
        return;
    const double largest = settings.magnification ? std::max(1.0, settings.magnificationScale) : 1.0;
    // Icons are kept in steps of 8 pixels: a step of 4 meets every one of them.
    const double step = 4.0 / std::max(settings.iconSize, 1.0);
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(devicePixelRatioF());
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        const QRectF rest = m_target[static_cast<size_t>(i)].frame;
        const double restScale = m_target[static_cast<size_t>(i)].scale;
        if (rest.isEmpty() || !(restScale > 0) || liesBeyondView(i))
            continue;
        TileState state = stateFor(static_cast<int>(i));
        state.showsLabel = true;
        {
            QPainter painter(&scratch);
            m_tilePainter->warmOverlay(painter, m_shown[i], rest, state, settings);
        }
        state.showsLabel = false;
        if (!settings.magnification)
            continue;
        for (double scale = 1; scale < largest + step; scale += step) {
            const double k = std::min(scale, largest);
            QPainter painter(&scratch);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            state.scale = k;
            const double grow = k / restScale;
            m_tilePainter->paint(painter, m_shown[i], QRectF(QPointF(0, 0), rest.size() * grow), state,
                                 settings);
        }
    }
}

QRectF DockView::labelBand(const QRectF& tile) const
{
    // The label stands in the headroom beside the tile, on the side away from the screen edge;
    // its width is the text's, so the band runs the whole length of the view.
    const QSizeF view = logicalSize();
    switch (effectivePosition()) {
    case DockPosition::left:
        return QRectF(tile.right(), 0, std::max(0.0, view.width() - tile.right()), view.height());
    case DockPosition::right:
        return QRectF(0, 0, std::max(0.0, tile.left()), view.height());
    case DockPosition::bottom:
        break;
    }
    return QRectF(0, 0, view.width(), std::max(0.0, tile.top()));
}

void DockView::presentChanges(qint64 nowMs)
{
    const std::vector<DockLayoutTile> before = m_presented;
    const QRectF plateBefore = m_presentedPlate;
    const int previousHovered = std::exchange(m_paintedHovered, m_hovered);
    present(nowMs);
    if (m_contentDirty || before.size() != m_presented.size() || m_viewScale != 1) {
        update();
        return;
    }
    const DockSettings& settings = m_settings;
    // One rectangle around all that moved. Several smaller ones send fewer pixels, but each is a
    // pass over the tiles, a request to the X server and a damage the compositor handles; a sweep
    // costs the dock, the X server and a compositor less with the one.
    QRect damage;
    const auto add = [&damage](const QRectF& area) {
        if (!area.isEmpty())
            damage |= area.toAlignedRect();
    };
    for (size_t i = 0; i < m_presented.size(); ++i) {
        const DockLayoutTile& was = before[i];
        const DockLayoutTile& now = m_presented[i];
        const int index = static_cast<int>(i);
        const bool labelled = index == m_hovered || index == previousHovered;
        const bool hoverMoved = m_hovered != previousHovered && labelled;
        if (was.frame == now.frame && was.scale == now.scale && was.collapsed == now.collapsed && !hoverMoved)
            continue;
        const DockEntry& entry = m_shown[static_cast<qsizetype>(i)];
        const TileState state = stateFor(index);
        add(m_tilePainter->reach(entry, was.frame, state, settings));
        add(m_tilePainter->reach(entry, now.frame, state, settings));
        // A label that was shown, or still fades, goes where its tile went.
        const auto overlayWas = m_tilePainter->overlayReach(entry, was.frame, state, settings);
        const auto overlayNow = m_tilePainter->overlayReach(entry, now.frame, state, settings);
        if (overlayWas && overlayNow) {
            add(*overlayWas);
            add(*overlayNow);
        } else if (labelled) {
            add(labelBand(was.frame));
            add(labelBand(now.frame));
        }
    }
    damage |= DockBackground::changedArea(plateBefore, m_presentedPlate, settings, isVertical())
                  .boundingRect();
    if (!damage.isEmpty())
        update(damage);
}

void DockView::present(qint64 nowMs)
{
    // Whatever the animations show, a tile is drawn no smaller than at rest, no larger than the
    // magnification allows, and inside the view: a motion gone wrong costs a wrong frame, never
    // a tile the size of a city.
    const double magnification = DockGeometry::effectiveMagnification(m_settings);
    const double least = std::min(1.0, magnification);
    const double most = std::max(1.0, magnification);
    for (size_t i = 0; i < m_scaleValues.size(); ++i)
        m_presentedScales[i] = boundedTo(m_scaleValues[i].value(nowMs), least, most);
    const QSizeF size = logicalSize();
    const QRectF view(QPointF(0, 0), size);
    m_presentedPlate = m_layout.place(m_presentedScales, size, m_presented);
    const bool vertical = isVertical();
    for (size_t i = 0; i < m_presented.size(); ++i) {
        const double shift = m_shiftValues[i].value(nowMs);
        if (shift != 0)
            m_presented[i].frame.translate(vertical ? 0 : shift, vertical ? shift : 0);
        m_presented[i].frame = keptWithin(m_presented[i].frame, view);
    }
    const double startShift = m_plateStartShift.value(nowMs);
    const double endShift = m_plateEndShift.value(nowMs);
    if (startShift != 0 || endShift != 0) {
        if (vertical)
            m_presentedPlate.adjust(0, startShift, 0, endShift);
        else
            m_presentedPlate.adjust(startShift, 0, endShift, 0);
    }
    m_presentedPlate = keptWithin(m_presentedPlate, view);
}

bool DockView::liesBeyondView(qsizetype index) const
{
    if (index >= static_cast<qsizetype>(m_target.size()))
        return false;
    // Along the row only: a slot collapsing for a drag is as thin as nothing, and still drawn.
    const QRectF rest = m_target[static_cast<size_t>(index)].frame;
    const QSizeF view = logicalSize();
    if (isVertical())
        return rest.bottom() < 0 || rest.top() > view.height();
    return rest.right() < 0 || rest.left() > view.width();
}

bool DockView::isAnimating() const
{
    const qint64 now = m_driver.nowMs();
    const auto moving = [now](const AnimatedValue& value) { return value.isAnimating(now); };
    return std::any_of(m_scaleValues.begin(), m_scaleValues.end(), moving) ||
           std::any_of(m_shiftValues.begin(), m_shiftValues.end(), moving) || moving(m_plateStartShift) ||
           moving(m_plateEndShift);
}

void DockView::startFrames()
{
    if (!isAnimating())
        return;
    m_driver.run(this, [this](qint64 now) { return stepFrame(now); });
}

bool DockView::stepFrame(qint64 nowMs)
{
    presentChanges(nowMs);
    return isAnimating();
}

// --- Drag state ------------------------------------------------------------------------------

void DockView::setDrag(const std::optional<DockDrag>& drag)
{
    if (drag == m_drag)
        return;
    const Animation animation = AnimationTransaction::currentOr(Animation::immediate());
    ensureContent();
    const bool rowChanged = !drag || !m_drag || drag->id != m_drag->id ||
                            drag->targetIndex != m_drag->targetIndex || drag->isOutside != m_drag->isOutside;
    m_drag = drag;
    if (rowChanged)
        rebuildContent(animation);
    else
        relayout(animation);
    update();
}

void DockView::setDragLocation(const QPointF& location)
{
    m_dragLocation = location;
    if (m_isPreview && m_drag) {
        relayout(AnimationTransaction::currentOr(Animation::immediate()));
        update();
    }
}

void DockView::setPoofs(const QList<DockPoof>& poofs)
{
    m_poofs = poofs;
    update();
}

// --- Read-outs -------------------------------------------------------------------------------

const QList<DockEntry>& DockView::entries() const
{
    ensureContent();
    return m_entries;
}

const QList<DockEntry>& DockView::shownEntries() const
{
    ensureContent();
    return m_shown;
}

QString DockView::hoveredId() const
{
    ensureContent();
    return m_hoveredId;
}

std::optional<QRectF> DockView::targetFrame(const QString& id) const
{
    ensureContent();
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        if (m_shown[i].id == id)
            return m_target[static_cast<size_t>(i)].frame;
    }
    return std::nullopt;
}

std::optional<QRectF> DockView::presentedFrame(const QString& id) const
{
    ensureContent();
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        if (m_shown[i].id == id)
            return m_presented[static_cast<size_t>(i)].frame;
    }
    return std::nullopt;
}

double DockView::targetScale(const QString& id) const
{
    ensureContent();
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        if (m_shown[i].id == id)
            return m_layout.scales()[static_cast<size_t>(i)];
    }
    return 1;
}

double DockView::presentedScale(const QString& id) const
{
    ensureContent();
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        if (m_shown[i].id == id)
            return m_presented[static_cast<size_t>(i)].scale;
    }
    return 1;
}

QRectF DockView::targetPlate() const
{
    ensureContent();
    return m_targetPlate;
}

QRectF DockView::presentedPlate() const
{
    ensureContent();
    return m_presentedPlate;
}

int DockView::tileIndexAt(const QPointF& logicalPoint) const
{
    ensureContent();
    for (size_t i = 0; i < m_presented.size(); ++i) {
        if (!m_presented[i].collapsed && m_presented[i].frame.contains(logicalPoint))
            return static_cast<int>(i);
    }
    return -1;
}

QRectF DockView::pointerBand() const
{
    ensureContent();
    const QSizeF view = logicalSize();
    const DockPosition position = effectivePosition();
    const double depth = std::min(DockLayout::pointerBandDepth(m_settings, m_layout.thickness()),
                                  DockLayout::isVertical(position) ? view.width() : view.height());
    switch (position) {
    case DockPosition::left:
        return QRectF(0, 0, depth, view.height());
    case DockPosition::right:
        return QRectF(view.width() - depth, 0, depth, view.height());
    case DockPosition::bottom:
        break;
    }
    return QRectF(0, view.height() - depth, view.width(), depth);
}

TileState DockView::stateFor(int index) const
{
    const DockEntry& entry = m_shown[index];
    const DockLayoutTile& tile = m_presented[static_cast<size_t>(index)];
    TileState state;
    state.scale = tile.scale;
    state.position = effectivePosition();
    state.showsLabel = !m_drag && index == m_hovered;
    state.isPlaceholder = m_drag && m_drag->id == entry.id;
    state.isCollapsed = tile.collapsed;
    state.isPreview = m_isPreview;
    if (const auto* app = entry.content.asApp())
        state.isRunning = m_store.settings().showRunningIndicator && m_runningPaths.contains(app->path);
    // Beside a side dock's tile the label keeps its gap from the tile; above a bottom dock's it
    // stands centred on the tile, so it may reach as far on either side as the nearer end allows.
    const QRectF band = labelBand(tile.frame);
    const double centre = tile.frame.center().x();
    state.labelWidth = state.isVertical() ? band.width() - DockLabel::sideGap
                                          : 2 * std::min(centre - band.left(), band.right() - centre);
    state.labelWidth = std::max(state.labelWidth, 0.0);
    return state;
}

// --- Painting --------------------------------------------------------------------------------

void DockView::paintEvent(QPaintEvent* event)
{
    ensureContent();
    ++m_paintCount;
    if (!m_cachesWarmed && !m_isPreview) {
        m_cachesWarmed = true;
        QTimer::singleShot(0, this, &DockView::warmCaches);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A tick of one widget or a frame of a sweep repaints one rectangle; a few met in one paint
    // are each drawn on their own, clipped to it, so the painter keeps a rectangular clip (a
    // ragged one makes it clip every pixmap span by span), tiles that cannot reach it are skipped
    // and the plate's shadow skips its pieces outside it.
    const QRegion dirty = event->region();
    if ((QRegion(rect()) - dirty).isEmpty()) {
        paintArea(painter, std::nullopt);
        return;
    }
    // Many small pieces (a few repaints of different origins met in one paint) are drawn in one
    // pass, clipped by Qt to what was asked for.
    constexpr int mostPasses = 12;
    if (dirty.rectCount() > mostPasses) {
        paintArea(painter, dirty.boundingRect());
        return;
    }
    for (const QRect& area : dirty) {
        painter.save();
        painter.setClipRect(area);
        paintArea(painter, area);
        painter.restore();
    }
}

void DockView::paintArea(QPainter& painter, const std::optional<QRect>& area)
{
    if (m_viewScale != 1)
        painter.scale(m_viewScale, m_viewScale);
    const DockSettings& settings = m_settings;
    DockBackground::paint(painter, m_presentedPlate, settings, isVertical(), m_isPreview);
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        if (liesBeyondView(i))
            continue;
        const QRectF& frame = m_presented[static_cast<size_t>(i)].frame;
        const TileState state = stateFor(static_cast<int>(i));
        if (area) {
            const QRectF reach = m_tilePainter->reach(m_shown[i], frame, state, settings);
            const QRectF shown(reach.topLeft() * m_viewScale, reach.size() * m_viewScale);
            if (!area->intersects(shown.toAlignedRect()))
                continue;
        }
        m_tilePainter->paint(painter, m_shown[i], frame, state, settings);
    }
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        if (!liesBeyondView(i))
            m_tilePainter->paintOverlay(painter, m_shown[i], m_presented[static_cast<size_t>(i)].frame,
                                        stateFor(static_cast<int>(i)), settings);
    }
    if (!m_isPreview || !m_previewOverlayPainter)
        return;
    if (!m_previewOverlayLayer) {
        m_previewOverlayPainter(painter, *this);
        return;
    }
    // What the layer shows changes with the view (the drag, its place, the puffs); a layer that
    // shows nothing and showed nothing is left alone.
    const bool shown = m_drag.has_value() || !m_poofs.isEmpty();
    if (shown || m_previewOverlayShown)
        m_previewOverlayLayer->update();
    m_previewOverlayShown = shown;
}

void DockView::resizeEvent(QResizeEvent*)
{
    ensureContent();
    relayout(Animation::immediate());
    present(m_driver.nowMs());
    m_paintedHovered = m_hovered;
    update();
}

// --- Preview hover ---------------------------------------------------------------------------

void DockView::handlePreviewHover(const std::optional<QPointF>& location)
{
    if (!m_isPreview)
        return;
    Animation animation = Animation::immediate();
    if (location)
        animation = m_previewHover ? Animation::linear(0.05) : Animation::spring(0.22, 1.0);
    else if (m_previewHover)
        animation = Animation::spring(0.32, 0.88);
    else
        return;
    m_previewHover = location;
    ensureContent();
    relayout(animation);
}

void DockView::mouseMoveEvent(QMouseEvent* event)
{
    handlePreviewHover(toLogical(event->position()));
    QWidget::mouseMoveEvent(event);
}

void DockView::enterEvent(QEnterEvent* event)
{
    handlePreviewHover(toLogical(event->position()));
    QWidget::enterEvent(event);
}

void DockView::leaveEvent(QEvent* event)
{
    handlePreviewHover(std::nullopt);
    QWidget::leaveEvent(event);
}

// --- Window previews -------------------------------------------------------------------------

void DockView::updateWindowPreview()
{
    if (m_isPreview || m_drag)
        return;
    // The target row, not the drawn one: a rebuilt row decides its hover before it is drawn.
    if (m_hovered >= 0 && !m_target[static_cast<size_t>(m_hovered)].collapsed) {
        const DockEntry& entry = m_shown[m_hovered];
        const auto* app = entry.content.asApp();
        const auto frame = m_frameStore.frame(entry.id);
        if (app && frame && m_windowPreviewHooks.hover) {
            const QPoint topLeft = mapToGlobal((frame->topLeft() * m_viewScale).toPoint());
            const QRect screenRect(topLeft, (frame->size() * m_viewScale).toSize());
            m_windowPreviewHooks.hover(app->path, screenRect);
            return;
        }
    }
    if (m_windowPreviewHooks.leave)
        m_windowPreviewHooks.leave();
}

// --- Drops -----------------------------------------------------------------------------------

void DockView::handleBarDrop(const QList<QUrl>& files)
{
    if (files.isEmpty())
        return;
    const QStringList folders =
        m_applicationFolders ? m_applicationFolders() : platform::AppCatalog::shared().applicationFolders();
    DroppedFiles::addToDock(m_store, files, std::nullopt, folders, m_launcherRefusal);
}

void DockView::dragEnterEvent(QDragEnterEvent* event)
{
    if (DroppedFiles::hasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DockView::dragMoveEvent(QDragMoveEvent* event)
{
    if (DroppedFiles::hasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DockView::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = DroppedFiles::localUrls(event->mimeData());
    if (urls.isEmpty()) {
        event->ignore();
        return;
    }
    // Taken at once; what the files are is told by a worker, and they land on the tile they were
    // dropped on, as it is then.
    const int index = tileIndexAt(toLogical(event->position()));
    std::optional<DockEntry> target;
    if (index >= 0)
        target = m_shown[index];
    event->acceptProposedAction();
    DroppedFiles::load(urls, this, [this, target](const QList<QUrl>& files) {
        if (target && m_tileDropHandler && m_tileDropHandler(*target, files))
            return;
        handleBarDrop(files);
    });
}

} // namespace orvik
