#pragma once

#include <QList>
#include <QRect>
#include <QRegion>
#include <QtGlobal>

#include <optional>

class QWindow;

namespace orvik::platform {

// What the desktop needs to know about the dock's own panel windows: that a window is a dock
// panel (kept above normal windows, on every desktop, out of taskbars, pagers and focus), and
// which part of it takes the pointer, so the transparent parts never swallow clicks meant for
// the windows beneath.
class PanelWindows {
public:
    virtual ~PanelWindows() = default;

    // Declares `window` a dock panel. Call after the native window exists and before it is
    // first shown: some of these hints are read only when the window is mapped.
    virtual void prepareDockPanel(QWindow& window) = 0;
    // Declares `window` the picture a drag carries under the pointer (a drag-and-drop window),
    // which compositing managers show without a shadow of their own. Call before it is first
    // shown.
    virtual void prepareDragWindow(QWindow& window) { Q_UNUSED(window); }

    // Whether a window manager decides where the dock panel `window` stands once it is shown:
    // it may put it elsewhere than asked. False where nothing but the program places windows
    // (offscreen).
    virtual bool isManaged(const QWindow& window) const
    {
        Q_UNUSED(window);
        return false;
    }
    // Where `window` stands on the screen by the display server's own account, which may not yet
    // be where Qt last asked for it; none when that cannot be asked.
    virtual std::optional<QRect> placedGeometry(const QWindow& window) const
    {
        Q_UNUSED(window);
        return std::nullopt;
    }
    // Whether the window manager has yet to answer what was asked of it for `window` (to leave
    // out its frame); until then it may still move the window.
    virtual bool isAwaitingWindowManager(const QWindow& window) const
    {
        Q_UNUSED(window);
        return false;
    }

    // How the window manager lays out the window of a dock panel.
    enum class DockRule {
        // Where and as large as the program asks, keeping no room for it (stacking window
        // managers).
        free,
        // As one of its bars (i3): it sets the window's length along the screen edge, keeps
        // other windows out of all of it and never moves it.
        bar,
        // As a panel (herbstluftwm): it keeps other windows out of as much as the window's strut
        // says, and out of all of the window without one.
        panel,
    };
    virtual DockRule dockRule() const { return DockRule::free; }
    // Under the panel rule, the room other windows are kept out of for `window`: `band` (global
    // coordinates) along the screen's edge `edge`; an empty band keeps none.
    virtual void setKeptRoom(QWindow& window, Qt::Edge edge, const QRect& band)
    {
        Q_UNUSED(window);
        Q_UNUSED(edge);
        Q_UNUSED(band);
    }

    // Asks the window manager to put `window` at `frame` (global coordinates) without telling Qt
    // beforehand, so Qt learns where it stands only from the window manager's answer: for a
    // window manager that keeps the window where it decides and answers a request it refuses
    // with nothing. False where that can't be done; the caller then sets the geometry itself.
    virtual bool requestGeometry(QWindow& window, const QRect& frame)
    {
        Q_UNUSED(window);
        Q_UNUSED(frame);
        return false;
    }

    // Limits pointer input to `region`, rectangles in the window's own coordinates (device
    // independent pixels). An empty region lets every click through.
    virtual void setInputRegion(QWindow& window, const QList<QRect>& region) = 0;

    // Cuts `window` to `region` (device pixels in the window), so nothing of it shows, or takes
    // the pointer, outside it; none shows the window whole again. For a desktop without a
    // compositing manager, where a window's transparent pixels would show black.
    virtual void setVisibleRegion(QWindow& window, const std::optional<QRegion>& region) = 0;
};

} // namespace orvik::platform
