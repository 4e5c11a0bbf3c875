#pragma once

#include "widgets/UpcomingEvent.h"
#include "widgets/tiles/TileContent.h"

#include <QDateTime>
#include <QLocale>

namespace orvik {

class CalendarMonitor;
class TileClock;

// The next-event widget: the next calendar event with its calendar's colour, start time and a
// relative time turned at every minute, or a note that there is none (or no calendar access).
class NextEventTile : public TileContent {
    Q_OBJECT

public:
    NextEventTile(CalendarMonitor& calendar, TileClock& clock, QObject* parent = nullptr);

    void paint(QPainter& painter, const TileLayout& layout) override;
    // Where calendars come from, while the user has none.
    QString toolTip(const TileLayout& layout, const QPointF& point) const override;

    // "in 5 min", "in 2 h 5 min", "Now · 25 min left", "Tue"; compact: "5 min", "2 h", "now".
    static QString relativeText(const UpcomingEvent& event, const QDateTime& now, bool compact);
    // The start as a time in the locale's short format, without seconds.
    static QString startText(const UpcomingEvent& event, const QLocale& locale = QLocale());
    // The locale's short time format with any seconds taken out ("HH:mm:ss" gives "HH:mm").
    static QString shortTimeFormat(const QLocale& locale);
    static QString emptyText(bool accessDenied);
    QString noCalendarsHint() const;

private:
    CalendarMonitor& m_calendar;
    TileClock& m_clock;
};

} // namespace orvik
