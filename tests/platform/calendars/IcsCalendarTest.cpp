// Recurring events expanded for a window: reckoned directly from the rule's shape, they must
// give exactly the occurrences that libical finds stepping through the rule from its first date.
#include "platform/linux/calendars/IcsCalendar.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

namespace orvik::test {
namespace {

using platform::IcsCalendar;

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

// One event in a calendar of its own; `lines` are its properties after UID and DTSTAMP.
QByteArray calendarWith(const QByteArray& lines)
{
    // lines should not end in CRLF, because the helper adds the final one before END:VEVENT; the
    // lines inside it need CRLF between them.
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Orvik tests//EN\r\nBEGIN:VEVENT\r\nUID:e@x\r\n"
           "DTSTAMP:20200101T000000Z\r\nSUMMARY:E\r\n" +
           lines + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

QStringList startsOf(const QList<platform::CalendarEvent>& events)
{
    // Each entry is "start/end" in UTC ISO text, so a wrong end shows up as well as a wrong start.
    QStringList starts;
    for (const platform::CalendarEvent& event : events)
        starts << event.start.toUTC().toString(Qt::ISODate) + QLatin1Char('/') +
                      event.end.toUTC().toString(Qt::ISODate);
    return starts;
}

TEST(IcsCalendarTest, DirectExpansionFindsWhatSteppingFromTheFirstOccurrenceFinds)
{
    // Base starts: timed is a Monday, 2019-01-07 09:00 UTC; newYork is 07:30 local on the 2nd with
    // a 20-minute DURATION; allDay is a bare date; floating carries no zone.
    const QByteArray timed = "DTSTART:20190107T090000Z\r\nDTEND:20190107T093000Z\r\n";
    const QByteArray newYork = "DTSTART;TZID=America/New_York:20190102T073000\r\nDURATION:PT20M\r\n";
    const QByteArray allDay = "DTSTART;VALUE=DATE:20190103\r\n";
    const QByteArray floating = "DTSTART:20190104T220000\r\nDTEND:20190104T230000\r\n";
    const struct {
        const char* name;
        QByteArray lines;
    } rules[] = {
        {"daily", timed + "RRULE:FREQ=DAILY"},
        {"every third day, counted", timed + "RRULE:FREQ=DAILY;INTERVAL=3;COUNT=400"},
        {"daily until a time", timed + "RRULE:FREQ=DAILY;UNTIL=20230314T090000Z"},
        {"daily in New York across its clock changes", newYork + "RRULE:FREQ=DAILY;COUNT=3650"},
        {"daily all-day, until a date", allDay + "RRULE:FREQ=DAILY;UNTIL=20230315"},
        {"daily at a floating time", floating + "RRULE:FREQ=DAILY;INTERVAL=2"},
        {"weekly", timed + "RRULE:FREQ=WEEKLY"},
        {"weekly, with exceptions", timed + "RRULE:FREQ=WEEKLY\r\nEXDATE:20230313T090000Z,20230320T090000Z"},
        {"weekly on three days, counted", timed + "RRULE:FREQ=WEEKLY;BYDAY=MO,WE,FR;COUNT=650"},
        {"fortnightly on two days, weeks from Sunday",
         "DTSTART:20190108T090000Z\r\nDTEND:20190108T100000Z\r\n"
         "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TH,TU;WKST=SU;COUNT=333"},
        {"weekly on Sunday and Monday, begun on a Sunday, weeks from Monday",
         "DTSTART;TZID=America/New_York:20190106T180000\r\nDURATION:PT1H\r\n"
         "RRULE:FREQ=WEEKLY;BYDAY=SU,MO;WKST=MO;COUNT=421"},
        {"weekly all-day on two days", "DTSTART;VALUE=DATE:20190107\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,TU"},
        {"every other month, counted", timed + "RRULE:FREQ=MONTHLY;INTERVAL=2;COUNT=26"},
        {"monthly until a date", newYork + "RRULE:FREQ=MONTHLY;UNTIL=20230402"},
        {"yearly", timed + "RRULE:FREQ=YEARLY"},
        {"every other year, counted", allDay + "RRULE:FREQ=YEARLY;INTERVAL=2;COUNT=3"},
        // Shapes the arithmetic leaves to libical.
        {"monthly on the 31st", "DTSTART:20190131T090000Z\r\nDTEND:20190131T100000Z\r\nRRULE:FREQ=MONTHLY"},
        {"monthly on the second Tuesday", timed + "RRULE:FREQ=MONTHLY;BYDAY=2TU;COUNT=60"},
        {"yearly on the 29th of February", "DTSTART;VALUE=DATE:20200229\r\nRRULE:FREQ=YEARLY"},
        {"weekly on days other than its start", timed + "RRULE:FREQ=WEEKLY;BYDAY=TU;COUNT=300"},
        {"daily at two hours", timed + "RRULE:FREQ=DAILY;BYHOUR=9,17;COUNT=2000"},
        {"every seven hours", timed + "RRULE:FREQ=HOURLY;INTERVAL=7"},
        {"hourly", timed + "RRULE:FREQ=HOURLY"},
        {"monthly on the second Tuesday, endless", timed + "RRULE:FREQ=MONTHLY;BYDAY=2TU"},
        {"every other month on the last Friday", timed + "RRULE:FREQ=MONTHLY;INTERVAL=2;BYDAY=-1FR"},
        {"weekly on Tuesdays from a Monday, endless", timed + "RRULE:FREQ=WEEKLY;BYDAY=TU"},
        {"yearly in March on Sundays", newYork + "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=SU"},
    };
    // The windows cover the first days, both of New York's 2023 clock changes, a far-off week, the
    // inside of the first occurrence, a time before the start, and the leap day of 2024.
    const struct {
        QDateTime from;
        QDateTime to;
    } windows[] = {
        {utc(2018, 12, 30), utc(2019, 1, 20)},            // the series' first days
        {utc(2023, 3, 8, 10), utc(2023, 3, 15, 10)},      // New York's clocks go forward
        {utc(2023, 10, 30), utc(2023, 11, 8)},            // and back
        {utc(2026, 12, 14, 9), utc(2026, 12, 21, 9)},     // years on, past every count
        {utc(2019, 1, 7, 9, 15), utc(2019, 1, 7, 9, 20)}, // inside the first occurrence
        {utc(2018, 1, 1), utc(2018, 2, 1)},               // before the start
        {utc(2024, 2, 26), utc(2024, 3, 4)},              // a leap day
    };
    for (const auto& rule : rules) {
        // Each rule is parsed once and then checked against every window.
        const auto calendar = IcsCalendar::parse(calendarWith(rule.lines));
        ASSERT_TRUE(calendar) << rule.name;
        for (const auto& window : windows) {
            SCOPED_TRACE(std::string(rule.name) + " from " + window.from.toString(Qt::ISODate).toStdString());
            // The expected side is not a fixed list: it is the same calendar expanded with
            // Expansion::fromFirstOccurrence, which steps from the first date, while the default
            // reckons directly.
            const QStringList direct = startsOf(calendar->events(window.from, window.to));
            const QStringList stepped = startsOf(calendar->events(
                window.from, window.to, std::nullopt, IcsCalendar::Expansion::fromFirstOccurrence));
            EXPECT_EQ(direct, stepped);
        }
    }
}

// Counting from 2019-01-07: 365 days reach 2020-01-07 (the 366th occurrence), and 34 more reach
// 2020-02-10 (the 400th). The window from the 9th to the 14th therefore holds only the 9th and
// 10th.
TEST(IcsCalendarTest, ACountedSeriesEndsAtItsLastOccurrence)
{
    // The 400th occurrence of a daily series from 2019-01-07 falls on 2020-02-10.
    const auto calendar = IcsCalendar::parse(
        calendarWith("DTSTART:20190107T090000Z\r\nDTEND:20190107T093000Z\r\nRRULE:FREQ=DAILY;COUNT=400"));
    ASSERT_TRUE(calendar);
    EXPECT_EQ(startsOf(calendar->events(utc(2020, 2, 9), utc(2020, 2, 14))),
              (QStringList{QStringLiteral("2020-02-09T09:00:00Z/2020-02-09T09:30:00Z"),
                           QStringLiteral("2020-02-10T09:00:00Z/2020-02-10T09:30:00Z")}));
}

} // namespace
} // namespace orvik::test
