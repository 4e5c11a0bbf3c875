#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>
#include <optional>

namespace orvik {

namespace platform {
class ClockTimer;
class PanelWindows;
} // namespace platform

class WindowShaper;

// A borderless, transparent top-level window that floats above normal windows and never takes
// keyboard focus or activates the application, whatever is clicked in it. The dock, the drag
// overlay and the window previews live in such panels. Its one content widget fills it. Without
// a compositing manager the panel is cut to what it draws (see WindowShaper).
class DockPanel : public QWidget {
    Q_OBJECT

public:
    explicit DockPanel(QWidget* parent = nullptr);
    ~DockPanel() override;

    // Makes `content` the panel's only child, filling it.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    // Declares the panel a dock panel to the desktop (dock type, every desktop, no taskbar
    // entry). Done once, before the panel is first shown.
    void prepareAsDock(platform::PanelWindows& windows);
    // Declares the panel the picture a drag carries: a drag-and-drop window, cut to what it
    // draws even under a compositor, so none draws a shadow around its transparent rectangle.
    // Done once, before the panel is first shown.
    void prepareAsDragPicture(platform::PanelWindows& windows);

    // Puts the panel at `frame` (global coordinates) and keeps it there. A window manager may
    // place a new window by rules of its own whatever the window asked for (awesome lays it
    // into the free part of its work area), or move it later: the panel then asks for its frame
    // again, a few times at most for one frame, so it never fights a window manager that
    // insists. A dock panel the window manager places draws nothing once shown until it stands
    // at its frame (or `placementWaitMs` have passed), so its first picture on screen is where
    // it belongs.
    //
    // A window manager that insists on a place and size of its own (i3 makes a dock window one
    // of its bars, as wide as the screen) may refuse a request without a word, leaving Qt to
    // believe the request: what the display server shows is looked at `verifyDelayMs` after
    // each request, and once the corrections are spent the panel takes the window manager's
    // geometry as its own, its content laid out in all of it. From then on a new frame is only
    // asked for, and the panel follows the window manager's answer.
    void placeAt(const QRect& frame);
    // The frame last asked for with placeAt.
    const std::optional<QRect>& wantedFrame() const { return m_wanted; }
    // Whether the content waits, hidden, for the panel to stand at its frame.
    bool isHoldingContent() const { return m_holding; }
    // Whether the panel stands where the window manager put it rather than where it asked.
    bool isPlacedByWindowManager() const { return m_placedByWindowManager; }

    WindowShaper& shaper() const { return *m_shaper; }

    static constexpr int placementWaitMs = 1000;
    static constexpr int holdCheckMs = 16;
    static constexpr int mostCorrections = 3;
    static constexpr int verifyDelayMs = 100;

signals:
    // The panel changed size: asked to, or by the window manager's own choice.
    void resized();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // Whether the panel stands at its frame as far as Qt knows.
    bool isPlaced() const;
    // Whether it is shown there, by the display server's own account.
    bool isPlacedOnScreen() const;
    void checkPlacement();
    // Compares what the display server shows with what Qt believes.
    void verifyPlacement();
    void scheduleVerify();
    void holdContent();
    void releaseContent();

    QPointer<QWidget> m_content;
    WindowShaper* m_shaper = nullptr;
    platform::PanelWindows* m_windows = nullptr;
    std::optional<QRect> m_wanted;
    int m_corrections = 0;
    bool m_correctionQueued = false;
    bool m_holding = false;
    bool m_placedByWindowManager = false;
    std::unique_ptr<platform::ClockTimer> m_holdTimer;
    std::unique_ptr<platform::ClockTimer> m_holdCheck;
    std::unique_ptr<platform::ClockTimer> m_verify;
};

} // namespace orvik
