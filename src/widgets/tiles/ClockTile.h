#pragma once

#include "widgets/tiles/TileContent.h"

namespace orvik {

class TileClock;

// The clock widget: one clock face for the current time zone. Its hands are the live layer,
// redrawn at every second over the ticks, which never change.
class ClockTile : public TileContent {
    Q_OBJECT

public:
    explicit ClockTile(TileClock& clock, QObject* parent = nullptr);

    void paint(QPainter& painter, const TileLayout& layout) override;
    bool hasLiveLayer() const override { return true; }
    void paintLive(QPainter& painter, const TileLayout& layout) override;

private:
    TileClock& m_clock;
};

} // namespace orvik
