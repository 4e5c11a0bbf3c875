#include "widgets/tiles/ClockTile.h"

#include "widgets/tiles/AnalogClock.h"
#include "widgets/tiles/TileClock.h"

#include <QTimeZone>

namespace orvik {

ClockTile::ClockTile(TileClock& clock, QObject* parent)
    : TileContent(parent)
    , m_clock(clock)
{
    connect(&m_clock, &TileClock::secondBegan, this, &TileContent::changed);
}

void ClockTile::paint(QPainter& painter, const TileLayout& layout)
{
    const double pad = layout.size * 0.08;
    // The zone is read at each paint, so a change of the system's zone shows at the next tick.
    const QTime time = m_clock.now().toTimeZone(QTimeZone::systemTimeZone()).time();
    AnalogClock::paint(painter, layout.box.adjusted(pad, pad, -pad, -pad), time);
    m_clock.requestTick(TileClock::Unit::second);
}

} // namespace orvik
