/*
 * Turns the tile controller's drag gesture into the dock view's drag state, then commits or
 * removes the tile when the gesture ends. Each move recomputes the drop index and whether a pinned
 * tile is past the removal distance, and pushes a new DockDrag only when one of them changed. On
 * release, a pinned tile outside the dock is removed with a sound and a puff. Otherwise the drag
 * is marked settling, the lifted icon glides onto its slot (the overlay's animation in the real
 * dock, two springs in the preview), and finish stores the order before clearing the drag. While a
 * drag runs, a repeating check cancels it when the pointer button is found up, and a generation
 * counter makes stale checks do nothing.
 */
#include "dock/drag/DockDragController.h"

#include "animation/AnimationDriver.h"
#include "animation/AnimationTransaction.h"
#include "dock/drag/DragOverlay.h"
#include "dock/drag/DragVisual.h"
#include "dock/drag/DraggedItemView.h"
#include "dock/drag/PoofView.h"
#include "dock/icons/IconCache.h"
#include "dock/panel/DockActivity.h"
#include "dock/panel/DockDragGeometry.h"
#include "dock/view/DockEntryController.h"
#include "dock/view/DockLayout.h"
#include "dock/view/DockView.h"
#include "dock/view/DockWindowController.h"
#include "dock/view/TileActions.h"
#include "model/DockStore.h"
#include "platform/Clock.h"
#include "platform/Sounds.h"
#include "platform/linux/themes/CanberraSounds.h"
#include "platform/linux/x11/XcbPointer.h"

#include <QCoreApplication>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace orvik {

namespace {

// Springs for the lift, the live reorder, the removal or cancel, the preview's glide and the
// shrink of the lifted icon to its slot.
constexpr Animation startSpring = Animation::spring(0.3, 0.82);
constexpr Animation moveSpring = Animation::spring(0.34, 0.82);
constexpr Animation removeSpring = Animation::spring(0.35, 0.82);
constexpr Animation previewSettleSpring = Animation::spring(0.28, 0.85);
constexpr Animation settleSizeSpring = Animation::spring(0.22, 0.9);

// Entry id of the automatic separator; commitMove uses its index to tell whether an unpinned app
// landed among the pinned tiles.
const QString autoSeparatorId = QStringLiteral("auto-separator");

} // namespace

DockDragController::DockDragController(DockView& view, Services services, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_services(std::move(services))
{
    // Every service is required except the overlay, which only the real dock needs.
    Q_ASSERT(m_services.store && m_services.sounds && m_services.clock && m_services.animations &&
             m_services.icons);
    Q_ASSERT(m_view.isPreview() || m_services.overlay);
    // Positions in points: a hundredth is below anything drawn.
    m_settleX.setPrecision(0.05);
    m_settleY.setPrecision(0.05);
    // The preview has no overlay window, so the view calls back here to draw the lifted icon and
    // puffs; the QPointer turns the callback into a no-op once this controller is gone.
    if (m_view.isPreview()) {
        QPointer<DockDragController> self(this);
        m_view.setPreviewOverlayPainter([self](QPainter& painter, const DockView& view) {
            if (self)
                self->paintPreviewOverlay(painter, view);
        });
    }
}

DockDragController::~DockDragController()
{
    // Both frame runs are keyed by objects this controller owns, so they are stopped before those
    // objects die.
    m_services.animations->stop(this);
    m_services.animations->stop(&m_poofFrames);
    // A drag cut short by the view going away must not hold the dock open. The view may be
    // half destroyed by now (this controller is its child): it is not asked anything.
    if (m_active) {
        if (m_services.overlay)
            m_services.overlay->hide();
        setDragActive(false);
        DragVisual::shared().setOutside(false);
    }
}

void DockDragController::setDragActive(bool active)
{
    // m_active mirrors the global flag so the destructor knows whether it still has to release the
    // dock.
    m_active = active;
    DockActivity::setDockDragActive(active);
}

DockDragController* DockDragController::install(DockView& view, DockStore& store, DockEntryController& tiles)
{
    Services services;
    services.store = &store;
    services.sounds = &platform::CanberraSounds::shared();
    services.clock = &platform::Clock::system();
    services.animations = &AnimationDriver::shared();
    services.icons = &IconCache::shared();
    // The preview gets no overlay, which matches the constructor's assertion.
    services.overlay = view.isPreview() ? nullptr : &DragOverlay::shared();
    services.hideWindowPreviews = TileActions::shared().hideWindowPreviews;
    services.hasDockWindow = &DockDragController::dockWindowExists;
    services.isButtonUp = &DockDragController::noButtonHeld;
    // Parented to the view, so the view owns and deletes the controller.
    auto* controller = new DockDragController(view, std::move(services), &view);
    controller->connectTo(tiles);
    return controller;
}

bool DockDragController::dockWindowExists()
{
    return DockWindowController::current() != nullptr;
}

bool DockDragController::noButtonHeld()
{
    const std::optional<bool> held = platform::XcbPointer::shared().isButtonHeld();
    // Only a definite "not held" counts as up; an unknown reading keeps the drag alive rather than
    // cancelling it.
    return held.has_value() && !*held;
}

void DockDragController::connectTo(DockEntryController& tiles)
{
    QPointer<DockDragController> self(this);
    DockEntryController::DragHooks hooks;
    hooks.changed = [self](const DockEntry& entry, const QPointF& location) {
        if (!self)
            return;
        // The entries, position and size are read from the view at each call, so a move always
        // measures the current layout.
        DockView& view = self->m_view;
        self->handleDragChanged(entry, view.entries(), view.effectivePosition(), location,
                                view.logicalSize());
    };
    hooks.ended = [self](const DockEntry& entry, const QPointF& location) {
        if (self)
            self->handleDragEnded(entry, self->m_view.entries(), location);
    };
    hooks.cancelled = [self](const DockEntry&) {
        if (self)
            self->handleDragCancelled();
    };
    tiles.setDragHooks(std::move(hooks));
}

bool DockDragController::isDraggable(const DockEntry& entry)
{
    // An item id means the tile is pinned.
    return entry.itemID.has_value() || entry.content.asApp() != nullptr;
}

QPointF DockDragController::screenPoint(const QPointF& location) const
{
    // Location is scaled before mapping; for example (10, 5) at view scale 2 maps as (20, 10).
    return m_view.mapToGlobal(location * m_view.viewScale());
}

DraggedItemView* DockDragController::draggedItemView() const
{
    if (m_view.isPreview())
        return m_previewItem.get();
    // Null also while the overlay shows a puff, because the cast fails for any other content.
    return m_services.overlay ? qobject_cast<DraggedItemView*>(m_services.overlay->content()) : nullptr;
}

// --- The gesture -----------------------------------------------------------------------------

void DockDragController::handleDragChanged(const DockEntry& entry, const QList<DockEntry>& entries,
                                           DockPosition position, const QPointF& location,
                                           const QSizeF& viewSize)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!isDraggable(entry))
        return;
    const std::optional<DockDrag>& current = m_view.drag();
    // Only the tile that started the drag drives it, and a settling drag ignores further moves.
    if (current && (current->id != entry.id || current->isSettling))
        return;

    const DockSettings& settings = m_view.settings();
    const bool vertical = DockLayout::isVertical(position);
    // A vertical dock measures along y against its height, a horizontal one along x against its
    // width.
    const double along = vertical ? location.y() : location.x();
    const double length = vertical ? viewSize.height() : viewSize.width();
    const int index = DockDragGeometry::dropIndex(entries, entry, settings, vertical, along, length);
    // Only pinned tiles can be marked for removal; a running, unpinned app's tile never goes
    // outside.
    const bool outside =
        entry.itemID.has_value() && DockLayout::edgeDistance(position, location, viewSize) >
                                        DockDragGeometry::removalDistance(entries, settings, vertical);

    if (!current) {
        setDragActive(true);
        if (m_services.hideWindowPreviews)
            m_services.hideWindowPreviews();
        DockDrag drag = DockDrag::of(entry);
        drag.targetIndex = index;
        drag.isOutside = outside;
        DragVisual& visual = DragVisual::shared();
        visual.setOutside(outside);
        visual.setSettleSize(std::nullopt);
        m_view.setDragLocation(location);
        if (m_view.isPreview()) {
            // The preview's copy is drawn by paintPreviewOverlay, so each change of it repaints
            // the view.
            m_previewItem = std::make_unique<DraggedItemView>(drag, settings, false, m_view.tilePainter(),
                                                              *m_services.icons, *m_services.animations);
            connect(m_previewItem.get(), &DraggedItemView::changed, &m_view, qOverload<>(&QWidget::update));
        } else {
            m_services.overlay->show(new DraggedItemView(drag, settings, true, m_view.tilePainter(),
                                                         *m_services.icons, *m_services.animations),
                                     screenPoint(location));
        }
        // Animated so that the neighbouring tiles open the gap for the lifted tile.
        AnimationTransaction::withAnimation(startSpring, [&] { m_view.setDrag(drag); });
        if (m_services.isButtonUp) {
            m_buttonUpReadings = 0;
            QPointer<DockDragController> self(this);
            // Bumping the generation invalidates any check still pending from an earlier drag.
            const quint64 generation = ++m_buttonCheckGeneration;
            m_buttonCheck = m_services.clock->schedule(buttonCheckMs, true, [self, generation] {
                // A check of an earlier drag may fire once more before it is gone.
                if (self && generation == self->m_buttonCheckGeneration)
                    self->checkButton();
            });
        }
        return;
    }

    // In the preview the icon follows the pointer exactly, with no spring lag.
    if (m_view.isPreview())
        AnimationTransaction::withoutAnimation([&] { m_view.setDragLocation(location); });
    else
        m_services.overlay->moveTo(screenPoint(location));
    // Without this return, every pointer move would restart the reorder spring even when nothing
    // changed.
    if (current->targetIndex == index && current->isOutside == outside)
        return;
    DockDrag moved = *current;
    moved.targetIndex = index;
    moved.isOutside = outside;
    AnimationTransaction::withAnimation(moveSpring, [&] {
        m_view.setDrag(moved);
        DragVisual::shared().setOutside(outside);
        if (m_previewItem)
            m_previewItem->setDrag(moved);
    });
}

void DockDragController::handleDragEnded(const DockEntry& entry, const QList<DockEntry>& entries,
                                         const QPointF& location)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!m_view.drag())
        return;
    const DockDrag drag = *m_view.drag();
    if (drag.id != entry.id || drag.isSettling)
        return;

    // Removal needs both the outside mark and a pinned item.
    if (drag.isOutside && drag.itemID) {
        m_services.sounds->play(QString::fromLatin1(removalSound));
        if (m_view.isPreview())
            addPreviewPoof(location);
        else
            m_services.overlay->showPoof(screenPoint(location));
        const QUuid id = *drag.itemID;
        // Clearing the drag and removing the item in one animated transaction closes the gap with
        // the same spring.
        AnimationTransaction::withAnimation(removeSpring, [&] {
            clearDrag();
            m_services.store->removeItem(id);
        });
        setDragActive(false);
        DragVisual::shared().setOutside(false);
        return;
    }

    DockDrag settling = drag;
    settling.isSettling = true;
    // Set without animation; the isSettling flag now makes later moves, ends and cancels ignore
    // this drag.
    AnimationTransaction::withoutAnimation([&] {
        m_view.setDrag(settling);
        if (m_previewItem)
            m_previewItem->setDrag(settling);
    });
    // With no frame for the tile there is no slot to glide to, so the move is committed at once.
    const std::optional<QRectF> slot = m_view.frameStore().frame(settling.id);

    if (m_view.isPreview()) {
        if (!slot) {
            finish(settling, entries);
            return;
        }
        settleInPreview(settling, entries);
        return;
    }

    // The real dock also needs the dock window for a screen position; otherwise it commits and
    // drops the overlay straight away.
    if (!slot || !m_services.hasDockWindow || !m_services.hasDockWindow()) {
        finish(settling, entries);
        m_services.overlay->hide();
        return;
    }
    const QPointF target = screenPoint(slot->center());
    AnimationTransaction::withAnimation(settleSizeSpring, [&] {
        // The lifted icon shrinks to the slot's smaller side; a 48×52 slot gives 48.
        DragVisual::shared().setSettleSize(std::min(slot->width(), slot->height()));
    });
    QPointer<DockDragController> self(this);
    // The settling drag and entries are captured by value because this function returns long
    // before the glide ends.
    m_services.overlay->animateFrame(target, [self, settling, entries] {
        if (self)
            self->finish(settling, entries);
    });
}

void DockDragController::handleDragCancelled()
{
    const std::optional<DockDrag>& current = m_view.drag();
    // A settle already under way finishes on its own.
    if (!current || current->isSettling)
        return;
    // Back to where the tile was, with nothing stored.
    AnimationTransaction::withAnimation(removeSpring, [&] { clearDrag(); });
    // Only the real dock has an overlay to hide.
    if (!m_view.isPreview())
        m_services.overlay->hide();
    setDragActive(false);
    DragVisual::shared().setOutside(false);
}

void DockDragController::clearDrag()
{
    // Every path that clears the drag also stops the button polling.
    m_view.setDrag(std::nullopt);
    m_previewItem.reset();
    stopButtonCheck();
}

void DockDragController::stopButtonCheck()
{
    // A callback already queued sees the changed generation and does nothing, even before its
    // timer is released.
    ++m_buttonCheckGeneration;
    if (!m_buttonCheck)
        return;
    // The check may be the timer whose callback runs right now: it goes on a later turn.
    QTimer::singleShot(0, qApp, [timer = std::move(m_buttonCheck)] {});
    m_buttonCheck.reset();
}

void DockDragController::checkButton()
{
    const std::optional<DockDrag>& current = m_view.drag();
    if (!current || current->isSettling) {
        stopButtonCheck();
        return;
    }
    // It takes two up readings in a row to cancel. Up, down, up leaves the count at 1; up, up
    // reaches 2, about 500 ms at the 250 ms interval.
    m_buttonUpReadings = m_services.isButtonUp() ? m_buttonUpReadings + 1 : 0;
    if (m_buttonUpReadings >= 2)
        handleDragCancelled();
}

void DockDragController::finish(const DockDrag& drag, const QList<DockEntry>& entries)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // The commit sees the live order, so it runs while the drag is still set.
    commitMove(drag, entries);
    // No animation is needed, because the icon already sits on its slot.
    AnimationTransaction::withoutAnimation([&] { clearDrag(); });
    setDragActive(false);
    DragVisual::shared().setOutside(false);
}

void DockDragController::commitMove(const DockDrag& drag, const QList<DockEntry>& entries)
{
    // Applying the view's current drag gives the order the user sees, with the dragged tile at its
    // target.
    const QList<DockEntry> shown = DockLayout::reorderedEntries(entries, m_view.drag());
    qsizetype slot = -1;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i].id == drag.id) {
            slot = i;
            break;
        }
    }
    if (slot < 0)
        return;
    qsizetype pinnedBefore = 0;
    // The store's index is the number of pinned tiles before the slot. For shown [A, B, X, C] with
    // A and B pinned, X goes to index 2.
    for (qsizetype i = 0; i < slot; ++i) {
        if (shown[i].itemID)
            ++pinnedBefore;
    }
    if (drag.itemID) {
        m_services.store->moveItem(*drag.itemID, pinnedBefore);
        return;
    }
    const auto* app = drag.content.asApp();
    if (!app)
        return;
    // With no separator in the list, every slot counts as being among the pinned tiles.
    qsizetype separator = shown.size();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i].id == autoSeparatorId) {
            separator = i;
            break;
        }
    }
    // Running apps keep no order among themselves: dropped there, the tile goes home.
    if (slot >= separator)
        return;
    // Pinning the app stores its launcher file at the computed index.
    m_services.store->addApps({QUrl::fromLocalFile(app->path)}, pinnedBefore);
}

// --- The settings preview --------------------------------------------------------------------

void DockDragController::settleInPreview(const DockDrag& drag, const QList<DockEntry>& entries)
{
    // Callers reach this only after checking that the frame exists, so the dereference relies on
    // that.
    const QPointF target = m_view.frameStore().frame(drag.id)->center();
    const QPointF from = m_view.dragLocation();
    const qint64 start = m_services.animations->nowMs();
    m_settleX.setValue(from.x());
    m_settleY.setValue(from.y());
    // Both axes start together from the icon's current position, so the glide ends on the slot's
    // centre.
    m_settleX.setTarget(target.x(), previewSettleSpring, start);
    m_settleY.setTarget(target.y(), previewSettleSpring, start);
    // The commit waits for the glide to be logically complete, not for the last wobble.
    const qint64 doneMs =
        start + static_cast<qint64>(previewSettleSpring.springParameters().logicalDuration() * 1000);
    QPointer<DockDragController> self(this);
    m_services.animations->run(this, [self, drag, entries, doneMs](qint64 now) {
        if (!self)
            return false;
        const QPointF at(self->m_settleX.value(now), self->m_settleY.value(now));
        AnimationTransaction::withoutAnimation([&] { self->m_view.setDragLocation(at); });
        // Returning true keeps the frame run going; after doneMs the move is committed and the run
        // ends.
        if (now < doneMs)
            return true;
        self->finish(drag, entries);
        return false;
    });
}

void DockDragController::addPreviewPoof(const QPointF& location)
{
    // Handles of puffs already gone (a handle is never dropped inside its own callback).
    m_poofTimers.removeIf([](decltype(m_poofTimers)::iterator timer) { return !timer.value()->isActive(); });
    // Each puff gets its own id, start time and one-shot timer, which removes it from the view and
    // from the start map after poofMs.
    const QUuid id = QUuid::createUuid();
    QList<DockPoof> poofs = m_view.poofs();
    poofs.append(DockPoof{id, location});
    m_view.setPoofs(poofs);
    m_poofStarts.insert(id, m_services.animations->nowMs());
    QPointer<DockDragController> self(this);
    m_poofTimers.insert(
        id, std::shared_ptr<platform::ClockTimer>(m_services.clock->schedule(poofMs, false, [self, id] {
            if (!self)
                return;
            QList<DockPoof> left = self->m_view.poofs();
            left.removeIf([&](const DockPoof& poof) { return poof.id == id; });
            self->m_view.setPoofs(left);
            self->m_poofStarts.remove(id);
        })));
    // Frames for the puffs' expansion, which the view knows nothing of.
    m_services.animations->run(&m_poofFrames, [self](qint64 now) {
        if (!self)
            return false;
        self->m_view.update();
        const qint64 expandMs = static_cast<qint64>(PoofView::duration * 1000);
        // Frames keep coming while any puff is younger than PoofView::duration, and stop once none
        // is.
        return std::any_of(self->m_poofStarts.cbegin(), self->m_poofStarts.cend(),
                           [&](qint64 start) { return now - start <= expandMs; });
    });
}

void DockDragController::paintPreviewOverlay(QPainter& painter, const DockView& view)
{
    if (view.drag() && m_previewItem)
        m_previewItem->paintAt(painter, view.dragLocation());
    const qint64 now = m_services.animations->nowMs();
    for (const DockPoof& poof : view.poofs()) {
        // A puff with no recorded start is drawn at progress zero.
        const qint64 start = m_poofStarts.value(poof.id, now);
        PoofView::paint(painter, poof.location, PoofView::progressAt((now - start) / 1000.0));
    }
}

} // namespace orvik
