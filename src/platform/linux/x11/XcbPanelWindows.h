#pragma once

#include "platform/PanelWindows.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QSet>
#include <QWindow>

#include <array>
#include <cstdint>
#include <memory>

struct xcb_shape_notify_event_t;

namespace orvik::platform {

class XcbPanelStacking;

// Dock panels on X11, through the connection Qt draws with (so the hints are ordered before
// Qt's own map request): window type _NET_WM_WINDOW_TYPE_DOCK, _NET_WM_DESKTOP 0xFFFFFFFF,
// sticky and skipped by taskbars and pagers, and an input shape (SHAPE extension, input kind)
// that leaves the drawing untouched. Does nothing when the application does not draw through
// xcb (offscreen, Wayland).
//
// A reparenting window manager (openbox) copies a client's input shape onto its frame only when
// told of a change after it manages the window; a shape set before that is ignored and the
// frame takes every click. So each window's region is kept and sent again whenever the window
// is mapped; so is the visible (bounding) region, which the frame follows the same way.
// The frame takes a new visible region only once the window manager gets round to it, and the
// server shows the window through the frame's outline: until then, what the window draws where
// its outline grew stays unseen (the top of a tile magnified under a sweeping pointer, cut off
// flat). So a frame that the window manager cuts to the window's outline, and that does no more
// than hold the window (at its corner: a panel asks for no border), is given the window's visible
// region with the window, before the window's next picture. A frame left whole (i3 keeps its
// own, black, around a bar) is left as its window manager draws it.
//
// Qt learns where a window is from the ConfigureNotify of its own placement, but it asks the
// server for the position only when it gets round to that event; if the window manager has
// reparented the window into a frame that is not yet in place by then, Qt keeps the frame's
// first position, and no later event corrects it (openbox sends none when the client's
// requested position is kept). Everything Qt maps from screen to window (drops, mapToGlobal)
// would then be off by the panel's offset. So when a panel is mapped, its position is asked
// afresh and handed to Qt.
//
// Where the panel goes is asked for before it is mapped: Qt writes the user-specified position
// into WM_NORMAL_HINTS as it maps the window (what awesome and openbox look at), and the
// program-specified one is added to the hints whenever Qt has written them, for window managers
// that look at that one. A window manager that frames the panel anyway
// (awesome draws a border around every window and says so in _NET_FRAME_EXTENTS) is asked for
// no border: awesome grants it, and others keep their frame as it was.
//
// A window manager that starts after the dock (`orvik & exec openbox`) may take the panels'
// map and configure requests while it is still starting and drop them: the panel then stays
// unmapped where it was created. So when a window manager arrives, each panel that should show
// is looked at a few times over the next seconds, and one that is not on screen is withdrawn,
// put where it belongs and mapped again, for the new window manager to manage afresh.
//
// xcompmgr works out a new top window's shadow from what it holds before the window is first
// mapped and keeps that shadow, a box around the whole window where the panel is transparent,
// until the window changes size; under a compositing manager a panel is therefore resized by a
// pixel and back once it is mapped.
class XcbPanelWindows final : public PanelWindows, private QAbstractNativeEventFilter {
public:
    ~XcbPanelWindows() override;

    void prepareDockPanel(QWindow& window) override;
    void prepareDragWindow(QWindow& window) override;
    void setInputRegion(QWindow& window, const QList<QRect>& region) override;
    void setVisibleRegion(QWindow& window, const std::optional<QRegion>& region) override;
    bool isManaged(const QWindow& window) const override;
    bool isAwaitingWindowManager(const QWindow& window) const override;
    std::optional<QRect> placedGeometry(const QWindow& window) const override;
    DockRule dockRule() const override;
    void setKeptRoom(QWindow& window, Qt::Edge edge, const QRect& band) override;
    bool requestGeometry(QWindow& window, const QRect& frame) override;

    // The rule of the window manager called `name` (its _NET_WM_NAME).
    static DockRule dockRuleOf(const QString& name);

    // The process-wide instance.
    static XcbPanelWindows& shared();

private:
    struct Region {
        QList<QRect> rects;
        double ratio = 1;
    };
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void apply(std::uint32_t window, const Region& region);
    void applyVisible(std::uint32_t window, const std::optional<QRegion>& region);
    // Notes a frame that its window manager cuts to its window's outline.
    void followFrameShape(const xcb_shape_notify_event_t& notify);
    void startFiltering();
    // `atOnce`: Qt takes the position before this returns rather than on its next turn.
    void syncPosition(QWindow& window, std::uint32_t id, bool atOnce = false);
    // The window's root position and size in native pixels, asked of the server.
    static std::optional<QRect> serverGeometry(std::uint32_t id);
    void addProgramPosition(std::uint32_t window);
    // Asks for no frame when the window manager says it frames the window, and notes its answer.
    void followFrame(std::uint32_t window);
    // Follows a window manager's arrival and the restacking of the top windows, once.
    void followDesktop();
    // Maps again the panels that should show but are not on screen.
    void remapLostPanels();

    // Raises the panels that a dock window of another program covers.
    void keepPanelsAbove();
    // Under a compositing manager, resizes a newly mapped panel by a pixel and back.
    void nudge(std::uint32_t window);

    // Times after a window manager's arrival at which the panels are looked at.
    static constexpr int arrivalChecksMs[] = {250, 1000, 2500};

    QHash<std::uint32_t, Region> m_regions;
    QHash<std::uint32_t, QRegion> m_visibleRegions;
    // The window manager's frame each window is in, and where in it the window stands.
    struct Frame {
        std::uint32_t id = 0;
        QPoint offset;
        // The window manager has cut the frame to the window's outline.
        bool followsShape = false;
    };
    QHash<std::uint32_t, Frame> m_frames;
    QHash<std::uint32_t, QPointer<QWindow>> m_panels;
    // The struts last written, by window.
    QHash<std::uint32_t, std::array<std::uint32_t, 12>> m_struts;
    bool m_filtering = false;
    // The number of the Shape extension's ShapeNotify event; 0 without the extension.
    std::uint8_t m_shapeNotify = 0;
    std::uint32_t m_frameExtentsAtom = 0;
    std::uint32_t m_strutPartialAtom = 0;
    // Windows asked for no frame since they were last shown, and those whose answer is to come.
    QSet<std::uint32_t> m_frameRefused;
    QSet<std::uint32_t> m_awaitingFrame;
    // Owns the connections and timers that follow the window manager.
    std::unique_ptr<QObject> m_follower;
    std::unique_ptr<XcbPanelStacking> m_stacking;
    bool m_stackingQueued = false;
};

} // namespace orvik::platform
