#pragma once

#include "dock/panel/PopoverWindow.h"
#include "dock/view/DockEntryView.h"
#include "dock/view/TileActions.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QDropEvent;
class QMouseEvent;

namespace orvik {

class DockStore;
class DockView;
class LaunchAnimator;
struct DockEntry;

// Drives the tiles of one dock view: taps, right clicks, tile drags and file drops, the launch
// bounce and the tile popovers. The view paints everything in one widget, so this controller
// watches the view's pointer and drop events and decides per tile what they mean:
// - a left press that moves 5 pt or more is a tile drag, even when it began on a widget's
//   button; it is handed to the drag hooks;
// - a left release without such a move is a tap: a widget button's click when the press hit
//   one, else the tile's own tap (launch, open the folder's stack, open the Trash, ...);
// - a right press, or a left press with Control, opens the item options; nothing else follows
//   from that press;
// - files dragged over a tile make it the drop target; dropped there they go where the tile's
//   kind sends them (the view hands tile drops to handleDroppedURLs).
class DockEntryController : public QObject {
    Q_OBJECT

public:
    enum class PopoverKind { options, stack, shelf };

    // In-dock tile drags, in the view's coordinates ("dock" space).
    struct DragHooks {
        std::function<void(const DockEntry& entry, const QPointF& location)> changed;
        std::function<void(const DockEntry& entry, const QPointF& location)> ended;
        // The gesture was lost without an end (the view hid, the button came up elsewhere):
        // the drag handling puts the tile back.
        std::function<void(const DockEntry& entry)> cancelled;
    };
    // Makes the popover's content; until the real contents exist, the popovers are empty cards
    // of their final width.
    using PopoverFactory =
        std::function<PopoverWindow*(PopoverKind kind, const DockEntry& entry, QWidget* parent)>;

    // The distance a press must travel to become a drag.
    static constexpr double dragDistance = 5;

    DockEntryController(DockView& view, DockEntryView& tiles, DockStore& store, LaunchAnimator& launching,
                        TileActions actions, QObject* parent = nullptr);
    ~DockEntryController() override;

    void setDragHooks(DragHooks hooks) { m_dragHooks = std::move(hooks); }
    void setPopoverFactory(PopoverFactory factory) { m_popoverFactory = std::move(factory); }
    // Makes the folder stack's and the file shelf's popovers (FilePopovers::make in the program);
    // the popover factory makes the item options.
    void setFilePopoverFactory(PopoverFactory factory) { m_filePopoverFactory = std::move(factory); }

    // The tile actions (taps, drops); public for the options popover and for tests.
    void handleTap(const DockEntry& entry);
    void openOptions(const DockEntry& entry);
    // Files dropped on a tile, already reduced to local files (folders marked).
    void handleDroppedURLs(const DockEntry& entry, const QList<QUrl>& urls);

    // The popover on screen, if any, and the tile and kind it belongs to.
    PopoverWindow* popover() const { return m_popover; }
    QString popoverTileId() const { return m_popoverTileId; }
    std::optional<PopoverKind> popoverKind() const;
    void closePopover();

    // The placeholder popover of `kind`: an empty card as wide as the real content.
    static PopoverWindow* makePlaceholderPopover(PopoverKind kind, QWidget* parent);

    // A drag in progress (its tile's id), empty for none.
    QString draggedId() const { return m_press && m_press->dragging ? m_press->entryId : QString(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Press {
        QString entryId;
        QPointF origin;
        QString button; // the widget button under the press, if any
        bool dragging = false;
        QPointF last;
    };

    bool handleMousePress(QMouseEvent* event);
    bool handleMouseMove(QMouseEvent* event);
    bool handleMouseRelease(QMouseEvent* event);
    void cancelGesture();
    bool handleToolTip(QEvent* event);
    void updateDropTarget(const QPointF& widgetPoint, bool hasFiles);
    void handleWidgetTap(const DockEntry& entry);
    void handleFolderTap(const DockEntry& entry);
    void showPopover(PopoverKind kind, const DockEntry& entry);
    void entriesChanged();
    void launchingChanged();
    std::optional<DockEntry> entryById(const QString& id) const;
    // A tile no longer in the row, known only by its id.
    static DockEntry goneEntry(const QString& id);
    int tileAt(const QPointF& widgetPoint) const;

    DockView& m_view;
    // Owned by the view; gone first when the view is destroyed, which tells this controller
    // (possibly the view's child) to leave the half-destroyed view alone.
    QPointer<DockEntryView> m_tiles;
    DockStore& m_store;
    LaunchAnimator& m_launching;
    TileActions m_actions;
    DragHooks m_dragHooks;
    PopoverFactory m_popoverFactory;
    PopoverFactory m_filePopoverFactory;

    std::optional<Press> m_press;
    // The rest of a press that opened the options is ignored.
    bool m_swallowPress = false;
    QPointer<PopoverWindow> m_popover;
    QString m_popoverTileId;
    PopoverKind m_popoverKind = PopoverKind::options;
    QSet<QString> m_launchingPaths;
};

} // namespace orvik
