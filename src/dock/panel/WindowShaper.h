#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRegion>

#include <memory>
#include <vector>

class QPainter;
class QWidget;

namespace orvik {

namespace platform {
class Clock;
class ClockTimer;
class Compositing;
class PanelWindows;
} // namespace platform

// Keeps one of the dock's top-level windows (the panel, the drag overlay, the previews, a
// popover) looking right on a desktop without a compositing manager, where the X server shows
// the window's transparent pixels as black.
//
// While no compositor runs, the window is cut (its visible region set) to the pixels it draws.
// Its translucent pixels (antialiased edges, shadows, glass) are laid over what lies beneath
// them only where the dock knows it: the dock's own windows below this one, the window a
// popover belongs to, and the background picture the desktop publishes where no other window
// covers it. There the edges look as a compositor would show them. Wherever another program's
// window may lie beneath, what the dock does not draw opaquely can't be shown truly: only the
// pixels at least half opaque are kept, shown as the X server shows them (over black), and
// faint ones (a shadow, the outer half of an edge) are cut away, so no wallpaper shows over a
// window or panel. When a compositor starts, the cut and the laid-under pixels go; when it
// stops they come back, without a restart. The X server moves a window with the picture it
// holds, so a window that moves is painted and cut for its new place with the move itself: what
// was laid beneath it where it stood (the dock's plate under a lifted icon) never shows
// elsewhere, however far it went in one go.
//
// The outline is read from what was painted: a last, topmost child of the window looks at the
// alpha of every repainted pixel once the window's own painting is done, and lays the pixels
// beneath before the repaint reaches the screen. The cut grows at once, by whole cells, so
// nothing drawn is ever cut off, and shrinks to the outline once the window has kept still a
// moment: a sweep of the magnified row reshapes the window only while it reaches new ground, and
// a repaint that leaves the outline as it was (a clock's second) changes nothing. Where a cell
// takes in ground over another window, what the screen shows there is read just before and
// shown in place of the cell's undrawn and faint pixels until the cut shrinks. Before the window
// is first mapped its outline is drawn off screen, and what lies beneath it read, so it never
// shows uncut.
//
// With a compositor the window is still given a visible region, its whole rectangle: xfwm4
// draws a rectangular shadow around a dock window that has none, once its size has changed.
// A window that shows one small picture in a larger transparent rectangle (the drag overlay) is
// cut to what it draws under a compositor too, as a compositor that shadows windows (xcompmgr
// -c) shadows the window's shape; nothing is laid beneath it then, the compositor shows what
// lies there.
class WindowShaper : public QObject {
    Q_OBJECT

public:
    struct Services {
        platform::Compositing* compositing = nullptr;
        platform::PanelWindows* panelWindows = nullptr;
        platform::Clock* clock = nullptr;
    };

    // Follows the X11 display's compositor for `window`, a top-level widget with a translucent
    // background; nothing is cut where Qt draws elsewhere (offscreen).
    explicit WindowShaper(QWidget& window);
    WindowShaper(QWidget& window, Services services);
    ~WindowShaper() override;

    // Whether the window is cut now (no compositor runs, or it is cut under one too).
    bool isCutting() const;
    // Whether the window is cut to what it draws while a compositor runs as well.
    void setCutUnderCompositor(bool cut);
    // What the window is cut to now, device pixels in the window; while not cutting, nothing.
    const QRegion& visibleRegion() const { return m_sent; }
    // The pixels the window draws, as far as it has been painted since it was last cut anew.
    const QRegion& outline() const { return m_outline; }

    // The pixels of `area` in `image` whose alpha is at least `minimumAlpha`, as a region in the
    // image's pixels.
    static QRegion opaqueRegion(const QImage& image, const QRect& area, int minimumAlpha);

    // `cut` grown to take in `outline` (both device pixels in the window), by whole cells
    // aligned to the window and within `bounds`. In cells, a moving picture (the magnified row
    // under a sweeping pointer), which reaches a few new edge pixels in nearly every frame,
    // stops growing the cut once it has covered its ground; every new cut costs the X server a
    // reshape and the dock a repaint of what it uncovers.
    static QRegion grownCut(const QRegion& cut, const QRegion& outline, const QRect& bounds);

    // How long the window keeps still before its cut shrinks to what it draws.
    static constexpr int shrinkDelayMs = 250;
    // The cut grows in squares of this many device pixels, aligned to the window.
    static constexpr int growthCell = 16;
    // Alpha from which a pixel counts as drawn. Where the dock knows what lies beneath, nearly
    // any pixel drawn counts: the faint end of a shadow left out darkens the picture beneath by
    // 3 % at most. Elsewhere the pixels shown fall on black, so only those more opaque than not
    // count.
    static constexpr int edgeAlpha = 8;
    static constexpr int bareAlpha = 128;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class LastLayer;
    // One of the dock's windows below this one, and what of it shows (device pixels in this
    // window).
    struct Beneath {
        const QWidget* window = nullptr;
        QRegion shown;
    };

    void followCompositing();
    void startCutting();
    void stopCutting();
    // Reads what the window painted into `region` (its own coordinates) and lays the pixels
    // beneath; `layer` is the last layer painting.
    void finishPaint(QWidget& layer, const QRegion& region);
    std::vector<Beneath> windowsBeneath() const;
    // Where what lies beneath is known to show truly under the window's pixels (device pixels in
    // the window), with `beneath` its windows below this one.
    QRegion knownBeneath(const std::vector<Beneath>& beneath) const;
    void drawBeneath(QPainter& painter, const QRegion& deviceArea, const std::vector<Beneath>& beneath) const;
    void repaintAbove(const QRegion& deviceArea) const;
    // Repaints the window for the place it was moved to.
    void repaintMoved();
    // `beneathUnmapped`: the window is not on screen yet, so the screen shows what lies beneath.
    void cutBeforeShowing(bool beneathUnmapped);
    void ensureBackground();
    void invalidateBackground();
    void followWindowsBeneath();
    QRegion bareBackground() const;
    // The drawn pixels of `area` in `image`, by the alpha that counts where `known` says what
    // lies beneath and where it does not.
    static QRegion outlineIn(const QImage& image, const QRect& area, const QRegion& known);
    void readBeneath(const QRegion& deviceArea);
    void forgetBeneath();
    // `unknown`: the part of `deviceArea` outside `known`.
    void cutTo(const QRegion& outline, const QRegion& deviceArea, const QRegion& known,
               const QRegion& unknown);
    void scheduleShrink(int delayMs);
    void sendVisibleRegion();
    void showWhole();
    QRect deviceRect() const;
    QPoint deviceOrigin() const;
    static QPoint deviceOrigin(const QWidget& window);

    QWidget& m_window;
    Services m_services;
    QPointer<QWidget> m_lastLayer;
    QRegion m_outline;
    QRegion m_sent;
    bool m_sentValid = false;
    std::unique_ptr<platform::ClockTimer> m_shrinkTimer;
    qint64 m_lastChangeMs = 0;
    QImage m_background;
    bool m_backgroundValid = false;
    // Where the bare background lies beneath the window (device pixels in the window).
    QRegion m_bare;
    // What the screen showed beneath the window where `m_beneathRead` says, read while the
    // window did not cover it.
    QImage m_beneath;
    QRegion m_beneathRead;
    // Where the window stands among the dock's windows: raised or shown later is higher.
    quint64 m_stackOrder = 0;
    bool m_rendering = false;
    bool m_cutUnderCompositor = false;
    // Cut while a compositor runs: it shows what lies beneath, so every pixel drawn shows truly.
    bool m_composited = false;
};

} // namespace orvik
