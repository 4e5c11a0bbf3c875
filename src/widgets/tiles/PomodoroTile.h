#pragma once

#include "animation/Glide.h"
#include "widgets/PomodoroTimer.h"
#include "widgets/tiles/TileContent.h"

namespace orvik {

// The pomodoro widget: the phase's progress as a ring around its symbol and the time left; a
// click anywhere on the tile starts or pauses the timer. The arc glides linearly between the
// timer's seconds, so it moves smoothly where a second moves it visibly.
class PomodoroTile : public TileContent {
    Q_OBJECT

public:
    static inline const QString toggleButton = QStringLiteral("toggle");

    // How the arc follows the timer's progress.
    static constexpr Animation progressAnimation = Animation::linear(1.0);

    PomodoroTile(PomodoroTimer& timer, AnimationDriver& driver, QObject* parent = nullptr);

    void paint(QPainter& painter, const TileLayout& layout) override;
    QString buttonAt(const TileLayout& layout, const QPointF& point) const override;
    void click(const QString& button) override;
    QString toolTip(const TileLayout& layout, const QPointF& point) const override;

    // "4:07" for 247.9 seconds left.
    static QString timeText(double remaining);
    static QString symbolName(PomodoroTimer::Phase phase, bool isRunning);
    static QString toolTipText(PomodoroTimer::Phase phase);

    // The share of the ring the arc shows now.
    double shownProgress() const { return m_arc.value(); }
    const Glide& arc() const { return m_arc; }

private:
    PomodoroTimer& m_timer;
    Glide m_arc;
};

} // namespace orvik
