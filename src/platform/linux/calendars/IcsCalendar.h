#pragma once

#include "platform/CalendarSource.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <memory>
#include <optional>

struct icalcomponent_impl;

namespace orvik::platform {

// One calendar file in iCalendar form (.ics), parsed once and asked for the occurrences of its
// events in any window. Recurring events are expanded (RRULE, RDATE, EXDATE), a changed
// occurrence (RECURRENCE-ID) replaces the one it stands for, cancelled events are left out, and
// times are taken in their own time zone: the file's VTIMEZONE, else the system's zone of that
// name, else local time.
class IcsCalendar {
public:
    // The largest file read.
    static constexpr qint64 maximumFileBytes = 64 * 1024 * 1024;
    // At most this many occurrences of one event are looked at, so a rule that recurs every
    // second cannot stall the dock.
    static constexpr int maximumSteps = 100000;

    // How recurring events are expanded.
    enum class Expansion {
        // Only the part of each rule that reaches the window: common rule shapes are reckoned
        // by date arithmetic, others entered near the window where libical allows it.
        direct,
        // Every rule stepped through from its first occurrence by libical alone: the slow
        // reference that the direct way must agree with.
        fromFirstOccurrence,
    };

    // Nothing when `text` holds no calendar.
    static std::optional<IcsCalendar> parse(const QByteArray& text);

    // The calendar's own colour (COLOR or X-APPLE-CALENDAR-COLOR), as 0xAARRGGBB.
    std::optional<quint32> color() const { return m_color; }
    // Every occurrence that overlaps [from, to], in the file's order; `color` is given to each.
    QList<CalendarEvent> events(const QDateTime& from, const QDateTime& to,
                                std::optional<quint32> color = std::nullopt,
                                Expansion expansion = Expansion::direct) const;

private:
    explicit IcsCalendar(icalcomponent_impl* root);

    std::shared_ptr<icalcomponent_impl> m_root;
    std::optional<quint32> m_color;
};

// A colour text such as "#62a0ea" or "#62A0EAFF" as 0xAARRGGBB; nothing for anything else.
std::optional<quint32> parseCalendarColor(const QString& text);

} // namespace orvik::platform
