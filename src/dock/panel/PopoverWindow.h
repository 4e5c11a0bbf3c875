#pragma once

#include "model/DockPosition.h"

#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>

namespace orvik {

class WindowShaper;

// The base of every tile popover (item options, folder stack, file shelf): a frameless dark
// card with an arrow pointing at its tile, placed beside the dock edge, closed by a click
// outside or Esc, and freed once closed. Without a compositing manager the window is cut to the
// card and its arrow (see WindowShaper).
//
// Every popover on screen counts in DockActivity::openPopoverCount, which keeps an auto-hidden
// dock revealed. The count follows the window itself: it rises once when the popover is shown
// and drops once when it is hidden or destroyed, whichever comes first, so a popover whose tile
// vanishes (and is closed or deleted with it) can never leave the dock held open.
class PopoverWindow : public QWidget {
    Q_OBJECT

public:
    // The side of the tile the arrow sits on: above a bottom dock's tile, beside a side dock's;
    // below a button of a window (the popover hangs under it).
    enum class ArrowEdge { top, leading, trailing, bottom };

    static constexpr int arrowLength = 9;
    static constexpr int arrowWidth = 20;
    static constexpr double cornerRadius = 12;

    explicit PopoverWindow(QWidget* parent = nullptr);
    ~PopoverWindow() override;

    // The popover's content; the window sizes itself around it. The popover takes ownership.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    // Shows the popover pointing at `anchor` (global coordinates, the tile's bounds) from the
    // side of the dock edge `position`, kept inside the screen under the anchor. With
    // `activate`, the popover also takes the keyboard focus.
    void popUp(const QRect& anchor, DockPosition position, bool activate);
    // Shows the popover under `anchor` (global coordinates, a button's bounds), or over it when
    // the screen has no room below.
    void popUpBelow(const QRect& anchor, bool activate);

    // Runs `task`, a modal panel with an event loop of its own, with the popover set aside: off
    // the screen (a pop-up on screen would take the panel's clicks) but still open and counted,
    // back in place when the task ends. Closed meanwhile (its tile went), it stays closed.
    void runWhileSetAside(const std::function<void()>& task);
    bool isSetAside() const { return m_setAside; }

    // Whether this popover is counted in DockActivity::openPopoverCount right now.
    bool isCounted() const { return m_counted; }
    ArrowEdge currentArrowEdge() const { return m_arrowEdge; }
    WindowShaper& shaper() const { return *m_shaper; }

    static ArrowEdge arrowEdge(DockPosition position);
    // Where a popover of `size` (arrow included) goes for `anchor` on the dock edge `position`,
    // moved inside `screenArea` when it would stick out.
    static QRect placement(const QRect& anchor, const QSize& size, DockPosition position,
                           const QRect& screenArea);
    static QRect placement(const QRect& anchor, const QSize& size, ArrowEdge edge, const QRect& screenArea);

signals:
    // The popover left the screen (closed from inside, from outside, or with its tile).
    void dismissed();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyArrowEdge(ArrowEdge edge);
    void place();
    void showPlaced(bool activate);
    void uncount();

    QWidget* m_content = nullptr;
    WindowShaper* m_shaper = nullptr;
    ArrowEdge m_arrowEdge = ArrowEdge::top;
    // Where along its edge the arrow's tip stands, from the window's left (top) side.
    int m_arrowOffset = 0;
    // The tile popUp() pointed the popover at; the card is placed against it again whenever its
    // size changes, so it keeps its arrow on the tile and stays on screen.
    QRect m_anchor;
    ArrowEdge m_edge = ArrowEdge::top;
    bool m_counted = false;
    bool m_setAside = false;
    bool m_closed = false;
    bool m_placing = false;
};

} // namespace orvik
