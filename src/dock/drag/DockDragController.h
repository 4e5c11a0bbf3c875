#pragma once

#include "animation/AnimatedValue.h"
#include "dock/view/DockDrag.h"
#include "model/DockEntry.h"
#include "model/DockPosition.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace orvik {

class AnimationDriver;
class DockEntryController;
class DockStore;
class DockView;
class DragOverlay;
class DraggedItemView;
class IconCache;

namespace platform {
class Clock;
class ClockTimer;
class Sounds;
} // namespace platform

// Dragging tiles along the dock: the tile moves live between the others and is committed to
// its new place on release; dragged far enough off the dock's screen edge, a pinned tile is
// marked for removal and vanishes in a puff when released there; the tile of a running app
// that is not pinned, dropped among the pinned tiles, pins the app there.
//
// It keeps the dock view's drag state (DockView::setDrag and friends) and, in the real dock,
// shows the lifted icon and the puff in the drag overlay; in the settings preview it draws
// them inside the view. The gesture comes from the tile controller's drag hooks.
class DockDragController : public QObject {
    Q_OBJECT

public:
    struct Services {
        DockStore* store = nullptr;
        platform::Sounds* sounds = nullptr;
        platform::Clock* clock = nullptr;
        AnimationDriver* animations = nullptr;
        IconCache* icons = nullptr;
        // The real dock's overlay; unused by the settings preview.
        DragOverlay* overlay = nullptr;
        // Cancels a window preview about to show and hides the one shown.
        std::function<void()> hideWindowPreviews;
        // Whether the dock's window (and with it a screen position for the slots) exists, so
        // the lifted icon can glide onto its slot.
        std::function<bool()> hasDockWindow;
        // True when no pointer button is down at all, whatever events say; a drag whose
        // release was lost (another client broke the grab) is ended by it.
        std::function<bool()> isButtonUp;
    };

    // The sound a removal plays.
    static constexpr const char* removalSound = "poof item off dock";
    // A puff of the settings preview is dropped this long after it appeared.
    static constexpr int poofMs = 600;
    // How often a drag checks that its button is still down.
    static constexpr int buttonCheckMs = 250;

    DockDragController(DockView& view, Services services, QObject* parent = nullptr);
    ~DockDragController() override;

    // Drag handling for `view` over `store` and the shared services, owned by the view, fed
    // by `tiles`.
    static DockDragController* install(DockView& view, DockStore& store, DockEntryController& tiles);
    // The program's answers for Services::hasDockWindow and Services::isButtonUp: whether the
    // dock's window exists, and whether no pointer button is down as the X server sees it.
    static bool dockWindowExists();
    static bool noButtonHeld();
    // Feeds this controller from the tile controller's gesture.
    void connectTo(DockEntryController& tiles);

    // A tile can be dragged when it is pinned or is a running app; the automatic separator
    // cannot.
    static bool isDraggable(const DockEntry& entry);

    // The gesture moved on tile `entry` to `location` (view coordinates), the view laid out as
    // `entries` for `position` at `viewSize`.
    void handleDragChanged(const DockEntry& entry, const QList<DockEntry>& entries, DockPosition position,
                           const QPointF& location, const QSizeF& viewSize);
    // The gesture on `entry` ended at `location`: remove the tile or settle it into its slot.
    void handleDragEnded(const DockEntry& entry, const QList<DockEntry>& entries, const QPointF& location);
    // The gesture was lost without an end: the tile goes back where it was, nothing is stored.
    void handleDragCancelled();
    // Stores the place the drag put its tile in (see the class comment).
    void commitMove(const DockDrag& drag, const QList<DockEntry>& entries);

    // The lifted icon while a drag is on (the overlay's in the real dock, the drawn copy in the
    // preview), none otherwise.
    DraggedItemView* draggedItemView() const;

    // Draws the preview's lifted icon and puffs over the view's tiles.
    void paintPreviewOverlay(QPainter& painter, const DockView& view);

private:
    void finish(const DockDrag& drag, const QList<DockEntry>& entries);
    void settleInPreview(const DockDrag& drag, const QList<DockEntry>& entries);
    void addPreviewPoof(const QPointF& location);
    QPointF screenPoint(const QPointF& location) const;
    void clearDrag();
    // Tells the dock tick that a drag holds the dock.
    void setDragActive(bool active);
    void checkButton();
    void stopButtonCheck();

    DockView& m_view;
    Services m_services;
    // A drag of this view holds the dock (from its start until it is removed or finished).
    bool m_active = false;
    // The preview's lifted icon, drawn by paintPreviewOverlay.
    std::unique_ptr<DraggedItemView> m_previewItem;
    // When each preview puff appeared, and the timers that drop them.
    QHash<QUuid, qint64> m_poofStarts;
    QHash<QUuid, std::shared_ptr<platform::ClockTimer>> m_poofTimers;
    // The frame source of the puffs' expansion.
    QObject m_poofFrames;
    // Looks for a lost release while a drag runs; one "up" may be a release still on its way.
    std::shared_ptr<platform::ClockTimer> m_buttonCheck;
    int m_buttonUpReadings = 0;
    quint64 m_buttonCheckGeneration = 0;
    // The preview's glide of the lifted icon onto its slot.
    AnimatedValue m_settleX{0.0};
    AnimatedValue m_settleY{0.0};
};

} // namespace orvik
