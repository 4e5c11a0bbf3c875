#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>

class QWidget;

namespace orvik {

class AnimationDriver;
class DockPanel;

namespace platform {
class Clock;
class ClockTimer;
} // namespace platform

// The one floating panel in which the real dock shows a dragged tile's lifted icon and the
// removal puff: 260 × 220 pt, borderless and transparent, above the dock and every other
// window, and transparent to the pointer, so clicks and hovering reach what lies below. It is
// made on the first show and kept; between shows it is hidden and holds nothing. Every show
// replaces what it holds.
class DragOverlay : public QObject {
    Q_OBJECT

public:
    static constexpr QSize size{260, 220};
    // How long a puff stays before the panel is hidden.
    static constexpr int poofMs = 600;
    static constexpr double settleSeconds = 0.22;

    DragOverlay(AnimationDriver& driver, platform::Clock& clock, QObject* parent = nullptr);
    ~DragOverlay() override;

    // The overlay of the running dock, on the shared animation driver and the system clock.
    static DragOverlay& shared();

    // The panel, none before the first show.
    DockPanel* panel() const { return m_panel; }
    // What the panel shows, none while hidden.
    QWidget* content() const;
    bool isShown() const;

    // Shows `content` (taking it) in the panel centred on `screenPoint` (global coordinates),
    // replacing whatever the panel showed.
    void show(QWidget* content, const QPointF& screenPoint);
    // Shows a fresh puff at `screenPoint` and hides the panel 0.6 s later, unless something
    // else was shown in it by then.
    void showPoof(const QPointF& screenPoint);
    // Hides the panel and drops what it showed.
    void hide();
    // Centres the panel on `screenPoint` at once (the pointer moved).
    void moveTo(const QPointF& screenPoint);
    // Glides the panel's centre onto `screenPoint` (0.22 s, fast start and soft landing), then
    // runs `finish` and, on a later turn of the event loop, hides the panel unless something
    // else was shown in it by then. Without a panel, `finish` runs at once.
    void animateFrame(const QPointF& screenPoint, std::function<void()> finish);
    bool isAnimating() const { return m_animation != nullptr; }

    // The panel's frame when centred on `screenPoint`.
    static QRect frameAt(const QPointF& screenPoint);

private:
    struct FrameAnimation;

    void ensurePanel();
    bool stepAnimation(qint64 nowMs);

    AnimationDriver& m_driver;
    platform::Clock& m_clock;
    DockPanel* m_panel = nullptr;
    // Bumped by every show: a delayed hide only hides what was shown when it was scheduled.
    quint64 m_generation = 0;
    std::unique_ptr<platform::ClockTimer> m_poofTimer;
    std::unique_ptr<FrameAnimation> m_animation;
};

} // namespace orvik
