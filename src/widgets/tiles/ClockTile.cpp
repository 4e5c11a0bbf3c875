#include "widgets/tiles/ClockTile.h"

#include "widgets/tiles/AnalogClock.h"
#include "widgets/tiles/TileClock.h"

namespace orvik {

ClockTile::ClockTile(TileClock& clock, QObject* parent)
    : TileContent(parent)
    , m_clock(clock)
{
    connect(&m_clock, &TileClock::secondBegan, this, &TileContent::liveChanged);
}

namespace {

QRectF faceRect(const TileLayout& layout)
{
    const double pad = layout.size * 0.08;
    return layout.box.adjusted(pad, pad, -pad, -pad);
}

} // namespace

void ClockTile::paint(QPainter& painter, const TileLayout& layout)
{
    AnalogClock::paintFace(painter, faceRect(layout));
}

void ClockTile::paintLive(QPainter& painter, const TileLayout& layout)
{
    // A change of the system's zone shows within a minute.
    const QTime time = m_clock.localTime();
    AnalogClock::paintHands(painter, faceRect(layout), time);
    m_clock.requestTick(TileClock::Unit::second);
}

} // namespace orvik
