#pragma once

#include "platform/Clock.h"

#include <QDateTime>
#include <QObject>

#include <memory>

namespace orvik {

// The one timer behind every clock face, date page and next-event tile. A tile asks for the
// next second or minute boundary each time it is drawn; the clock wakes once at the nearest
// boundary asked for and announces it. A tile that is no longer drawn stops asking, so when
// no clock is on screen nothing wakes at all.
class TileClock : public QObject {
    Q_OBJECT

public:
    enum class Unit { second, minute };

    explicit TileClock(platform::Clock& clock, QObject* parent = nullptr);
    ~TileClock() override;

    static TileClock& shared();

    platform::Clock& clock() const { return m_clock; }
    QDateTime now() const { return m_clock.now(); }
    // The local time of day. The zone's offset is looked up once a minute (offsets change on
    // minute boundaries), not at every second of a clock face.
    QTime localTime();

    // One announcement at the next boundary of `unit` after now.
    void requestTick(Unit unit);
    bool isWaiting() const { return m_timer != nullptr; }

signals:
    // A new second (or minute) began; a minute boundary announces both.
    void secondBegan();
    void minuteBegan();

private:
    void arm();
    void fire();

    platform::Clock& m_clock;
    std::unique_ptr<platform::ClockTimer> m_timer;
    // The boundaries asked for, in milliseconds since the epoch; 0 for none.
    qint64 m_secondDue = 0;
    qint64 m_minuteDue = 0;
    qint64 m_armedFor = 0;
    // The zone's offset from UTC, and the minute it was read for.
    int m_offsetSeconds = 0;
    qint64 m_offsetMinute = -1;
};

} // namespace orvik
