#include "platform/linux/calendars/IcsCalendarSource.h"

#include "TempHomeTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTest>
#include <QTimeZone>

#include <memory>
#include <optional>

namespace orvik::test {
namespace {

using Authorization = platform::CalendarSource::Authorization;

QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(ORVIK_TESTS_SOURCE_DIR "/platform/calendars/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

struct Seen {
    QString title;
    QDateTime start;
    QDateTime end;
    bool isAllDay;
    std::optional<quint32> color;
};

std::vector<Seen> seen(const QList<platform::CalendarEvent>& events)
{
    std::vector<Seen> list;
    for (const platform::CalendarEvent& e : events)
        list.push_back({e.title.value_or(QStringLiteral("<none>")), e.start.toUTC(), e.end.toUTC(),
                        e.isAllDay, e.color});
    return list;
}

class IcsCalendarSourceTest : public TempHomeTest {
protected:
    // The source's events of the window, once it has read them.
    static QList<platform::CalendarEvent> eventsOf(platform::IcsCalendarSource& source, const QDateTime& from,
                                                   const QDateTime& to)
    {
        QObject asker;
        std::optional<QList<platform::CalendarEvent>> loaded;
        source.loadEvents(from, to, &asker, [&](QList<platform::CalendarEvent> events) { loaded = events; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return loaded.has_value(); }, 60000));
        return loaded.value_or(QList<platform::CalendarEvent>());
    }
    QString ownCalendar(const QString& name) const
    {
        return dataHome() + QStringLiteral("/orvik/calendars/") + name;
    }
    QString evolutionCalendar(const QString& id) const
    {
        return dataHome() + QStringLiteral("/evolution/calendar/") + id + QStringLiteral("/calendar.ics");
    }
    void put(const QString& path, const QByteArray& contents) const
    {
        QDir().mkpath(QFileInfo(path).path());
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        ASSERT_TRUE(file.commit());
    }
};

TEST_F(IcsCalendarSourceTest, EveryCalendarIsReadWithRecurrencesExceptionsAllDayAndTimeZones)
{
    put(evolutionCalendar(QStringLiteral("system")), fixture("recurring.ics"));
    writeFile(QStringLiteral(".config/evolution/sources/system.source"),
              "[Data Source]\nDisplayName=Personal\n\n[Calendar]\nBackendName=local\nColor=#62a0ea\n");
    put(ownCalendar(QStringLiteral("a-allday.ics")), fixture("allday.ics"));
    put(ownCalendar(QStringLiteral("b-malformed.ics")), fixture("malformed.ics"));
    put(ownCalendar(QStringLiteral("c-timezones.ics")), fixture("timezones.ics"));
    put(ownCalendar(QStringLiteral("notes.txt")), fixture("allday.ics"));

    platform::IcsCalendarSource source(dataHome(), configHome());
    EXPECT_EQ(source.authorization(), Authorization::fullAccess);
    const std::vector<Seen> events = seen(eventsOf(source, utc(2026, 12, 13), utc(2026, 12, 29)));

    const quint32 evolutionBlue = 0xFF62A0EA;
    const quint32 fileColour = 0xFFCC3366;
    const std::vector<Seen> expected = {
        // Weekly since 2020 on Mondays: the 14th moved to 11:00, the 21st left out.
        // In file order: the rule's own occurrences, then the changed one.
        {QStringLiteral("Standup"), utc(2026, 12, 28, 9), utc(2026, 12, 28, 9, 15), false, evolutionBlue},
        {QStringLiteral("Standup (moved)"), utc(2026, 12, 14, 11), utc(2026, 12, 14, 11, 30), false,
         evolutionBlue},
        // The cancelled lunch is missing.
        {QStringLiteral("Holiday"), QDateTime(QDate(2026, 12, 15), QTime(0, 0)).toUTC(),
         QDateTime(QDate(2026, 12, 16), QTime(0, 0)).toUTC(), true, fileColour},
        {QStringLiteral("<none>"), utc(2026, 12, 17, 8), utc(2026, 12, 17, 8, 30), false, fileColour},
        // The malformed file is skipped; the next one is still read.
        {QStringLiteral("Call with Tokyo"), utc(2026, 12, 15, 0), utc(2026, 12, 15, 1), false, std::nullopt},
        {QStringLiteral("Call with New York"), utc(2026, 12, 15, 14), utc(2026, 12, 15, 14, 45), false,
         std::nullopt},
    };
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].title.toStdString());
        EXPECT_EQ(events[i].title, expected[i].title);
        EXPECT_EQ(events[i].start, expected[i].start);
        EXPECT_EQ(events[i].end, expected[i].end);
        EXPECT_EQ(events[i].isAllDay, expected[i].isAllDay);
        EXPECT_EQ(events[i].color, expected[i].color);
    }
}

TEST_F(IcsCalendarSourceTest, OnlyOccurrencesOverlappingTheWindowAreGiven)
{
    put(ownCalendar(QStringLiteral("work.ics")), fixture("recurring.ics"));
    platform::IcsCalendarSource source(dataHome(), configHome());
    const struct {
        QDateTime from;
        QDateTime to;
        QStringList starts;
    } cases[] = {
        // An occurrence that began before the window and is still running is in it.
        {utc(2026, 12, 28, 9, 10), utc(2026, 12, 28, 12), {QStringLiteral("2026-12-28T09:00:00Z")}},
        {utc(2026, 12, 28, 9, 15), utc(2026, 12, 28, 12), {}},
        {utc(2020, 1, 1),
         utc(2020, 1, 14),
         {QStringLiteral("2020-01-06T09:00:00Z"), QStringLiteral("2020-01-13T09:00:00Z")}},
    };
    for (const auto& c : cases) {
        QStringList starts;
        for (const platform::CalendarEvent& e : eventsOf(source, c.from, c.to))
            starts.append(e.start.toUTC().toString(Qt::ISODate));
        EXPECT_EQ(starts, c.starts) << c.from.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(IcsCalendarSourceTest, AccessFollowsTheCalendarsThereAreAndAChangedFileIsNoticed)
{
    platform::IcsCalendarSource source(dataHome(), configHome());
    EXPECT_EQ(source.authorization(), Authorization::denied) << "no calendar yet";
    int changes = 0;
    source.setChangedHandler([&] { ++changes; });

    put(evolutionCalendar(QStringLiteral("system")), fixture("allday.ics"));
    EXPECT_EQ(source.authorization(), Authorization::fullAccess);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes > 0; }, 10000)) << "a calendar that appears is seen";
    EXPECT_EQ(eventsOf(source, utc(2026, 12, 17), utc(2026, 12, 18)).size(), 1);

    // Saved the way editors save: a new file renamed over the old one.
    const int before = changes;
    put(evolutionCalendar(QStringLiteral("system")), fixture("recurring.ics"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes > before; }, 10000));
    const QList<platform::CalendarEvent> events = eventsOf(source, utc(2026, 12, 28), utc(2026, 12, 29));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().title, QStringLiteral("Standup"));

    // And once more, so the watch survived the rename.
    const int again = changes;
    put(evolutionCalendar(QStringLiteral("system")), fixture("allday.ics"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes > again; }, 10000));
}

TEST_F(IcsCalendarSourceTest, ARuleThatRecursEverySecondIsBounded)
{
    put(ownCalendar(QStringLiteral("storm.ics")),
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\nBEGIN:VEVENT\r\nUID:s@x\r\n"
        "DTSTAMP:20260101T000000Z\r\nDTSTART:20261201T000000Z\r\nDTEND:20261201T000001Z\r\n"
        "RRULE:FREQ=SECONDLY\r\nSUMMARY:Tick\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    platform::IcsCalendarSource source(dataHome(), configHome());
    const auto events = eventsOf(source, utc(2026, 12, 13), utc(2026, 12, 20));
    EXPECT_LE(events.size(), platform::IcsCalendar::maximumSteps);
}

TEST_F(IcsCalendarSourceTest, AGoneAskerGetsNothingAndAnAskersNewerLoadReplacesItsWaitingOne)
{
    put(ownCalendar(QStringLiteral("work.ics")), fixture("recurring.ics"));
    platform::IcsCalendarSource source(dataHome(), configHome());
    auto gone = std::make_unique<QObject>();
    bool goneAnswered = false;
    source.loadEvents(utc(2026, 12, 13), utc(2026, 12, 29), gone.get(),
                      [&](const QList<platform::CalendarEvent>&) { goneAnswered = true; });
    gone.reset();

    // Loads run one at a time: these two wait for the first, and the second replaces the first.
    QObject asker;
    QList<QDateTime> answers;
    const auto record = [&](const QList<platform::CalendarEvent>& events) {
        for (const platform::CalendarEvent& e : events)
            answers.append(e.start.toUTC());
        answers.append(QDateTime());
    };
    source.loadEvents(utc(2020, 1, 1), utc(2020, 1, 7), &asker, record);
    source.loadEvents(utc(2026, 12, 28), utc(2026, 12, 29), &asker, record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.isEmpty(); }, 60000));
    // Any other answer would have come before this one.
    EXPECT_EQ(answers, (QList<QDateTime>{utc(2026, 12, 28, 9), QDateTime()}));
    EXPECT_FALSE(goneAnswered);
}

TEST(CalendarColorTest, ColourTextsAreRead)
{
    EXPECT_EQ(platform::parseCalendarColor(QStringLiteral("#62a0ea")), 0xFF62A0EAu);
    EXPECT_EQ(platform::parseCalendarColor(QStringLiteral("#62A0EA80")), 0x8062A0EAu);
    EXPECT_EQ(platform::parseCalendarColor(QStringLiteral("62a0ea")), std::nullopt);
    EXPECT_EQ(platform::parseCalendarColor(QStringLiteral("#xyzxyz")), std::nullopt);
}

} // namespace
} // namespace orvik::test
