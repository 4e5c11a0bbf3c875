#pragma once

#include "widgets/PomodoroTimer.h"
#include "widgets/tiles/TileContent.h"

namespace orvik {

// The pomodoro widget: the phase's progress as a ring around its symbol and the time left; a
// click anywhere on the tile starts or pauses the timer.
class PomodoroTile : public TileContent {
    Q_OBJECT

public:
    static inline const QString toggleButton = QStringLiteral("toggle");

    explicit PomodoroTile(PomodoroTimer& timer, QObject* parent = nullptr);

    void paint(QPainter& painter, const TileLayout& layout) override;
    QString buttonAt(const TileLayout& layout, const QPointF& point) const override;
    void click(const QString& button) override;
    QString toolTip(const TileLayout& layout, const QPointF& point) const override;

    // "4:07" for 247.9 seconds left.
    static QString timeText(double remaining);
    static QString symbolName(PomodoroTimer::Phase phase, bool isRunning);
    static QString toolTipText(PomodoroTimer::Phase phase);

private:
    PomodoroTimer& m_timer;
};

} // namespace orvik
