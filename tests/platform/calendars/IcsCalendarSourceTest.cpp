/*
 * Drives IcsCalendarSource against files in a temporary home from TempHomeTest. It reads .ics
 * files from the orvik calendars folder under the data home and calendar.ics files under
 * Evolution's calendar folder, and takes colours from Evolution .source files under the config
 * home. The helpers turn its callback API into plain calls by spinning the event loop with
 * QTest::qWaitFor until the callback fires. The tests cover expansion and order, window overlap,
 * authorization decided by readability, folder creation, change notices, a bound on runaway rules,
 * and how queued loads treat gone or repeated askers.
 */
#include "platform/linux/calendars/IcsCalendarSource.h"

#include "OrdinaryUser.h"
#include "TempHomeTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTest>
#include <QTimeZone>

#include <functional>

#include <memory>
#include <optional>

namespace orvik::test {
namespace {

using Authorization = platform::CalendarSource::Authorization;

// A failed open is recorded as a test failure and yields an empty array, so the test goes on
// rather than stopping here.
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
        // Context object for the callback; it lives until the wait below ends, so the answer can
        // still be delivered.
        QObject asker;
        std::optional<QList<platform::CalendarEvent>> loaded;
        source.loadEvents(from, to, &asker, [&](QList<platform::CalendarEvent> events) { loaded = events; });
        // On a timeout the expectation fails and an empty list comes back, so callers' size checks
        // fail instead of reading a missing value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return loaded.has_value(); }, 60000));
        return loaded.value_or(QList<platform::CalendarEvent>());
    }
    // Asks for access, as the monitor does first, and waits for the answer.
    static void askForAccess(platform::IcsCalendarSource& source)
    {
        bool answered = false;
        // The answer comes through a callback, so the event loop is spun until it flips the flag.
        source.requestFullAccess([&] { answered = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 30000));
    }
    QString ownCalendar(const QString& name) const
    {
        // The source's own folder for .ics files under the data home.
        return dataHome() + QStringLiteral("/orvik/calendars/") + name;
    }
    QString evolutionCalendar(const QString& id) const
    {
        // An Evolution calendar lives in a folder named by its id, always as calendar.ics.
        return dataHome() + QStringLiteral("/evolution/calendar/") + id + QStringLiteral("/calendar.ics");
    }
    void put(const QString& path, const QByteArray& contents) const
    {
        QDir().mkpath(QFileInfo(path).path());
        // QSaveFile writes to a temporary file and renames it on commit, so a second put replaces
        // the file the way editors do.
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        ASSERT_TRUE(file.commit());
    }
};

TEST_F(IcsCalendarSourceTest, EveryCalendarIsReadWithRecurrencesExceptionsAllDayAndTimeZones)
{
    put(evolutionCalendar(QStringLiteral("system")), fixture("recurring.ics"));
    // The .source file for id "system" supplies the colour that shows up as evolutionBlue below.
    writeFile(QStringLiteral(".config/evolution/sources/system.source"),
              "[Data Source]\nDisplayName=Personal\n\n[Calendar]\nBackendName=local\nColor=#62a0ea\n");
    put(ownCalendar(QStringLiteral("a-allday.ics")), fixture("allday.ics"));
    put(ownCalendar(QStringLiteral("b-malformed.ics")), fixture("malformed.ics"));
    put(ownCalendar(QStringLiteral("c-timezones.ics")), fixture("timezones.ics"));
    // notes.txt holds the same data as a-allday.ics, but none of its events are expected, so it is
    // not read as a calendar.
    put(ownCalendar(QStringLiteral("notes.txt")), fixture("allday.ics"));

    platform::IcsCalendarSource source(dataHome(), configHome());
    // The window runs from the 13th to the 29th of December 2026, UTC.
    const std::vector<Seen> events = seen(eventsOf(source, utc(2026, 12, 13), utc(2026, 12, 29)));

    // "#62a0ea" becomes opaque ARGB by putting 0xFF in the top byte. fileColour is what the events
    // of a-allday.ics are expected to carry, while c-timezones.ics gives none.
    const quint32 evolutionBlue = 0xFF62A0EA;
    const quint32 fileColour = 0xFFCC3366;
    // The order is checked too: the Evolution calendar first, then the own files a-, b-, c- by
    // name, each in file order.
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
    // The sizes must match before the loop indexes both lists by the same position.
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
    // The first two cases show that an occurrence from 9:00 to 9:15 counts when the window starts
    // at 9:10 but not at 9:15, so its end is exclusive. The third finds the first two Mondays of
    // the series.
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
        // Starts are compared as ISO text in UTC, so a failure shows readable times.
        for (const platform::CalendarEvent& e : eventsOf(source, c.from, c.to))
            starts.append(e.start.toUTC().toString(Qt::ISODate));
        EXPECT_EQ(starts, c.starts) << c.from.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(IcsCalendarSourceTest, WithoutCalendarsThereIsNothingToDenyAndOnlyUnreadableOnesDenyAccess)
{
    // Each case in a data folder of its own; `make` fills it.
    const struct {
        // Each case is checked for its authorization after asking, whether any calendar is seen,
        // and how many events fall in a December week.
        const char* name;
        std::function<void(const QString& data)> make;
        Authorization authorization;
        bool hasCalendars;
        int events;
    } cases[] = {
        {"no calendar folder", [](const QString&) {}, Authorization::fullAccess, false, 0},
        {"an empty calendar folder", [](const QString& data) { QDir().mkpath(data + "/orvik/calendars"); },
         Authorization::fullAccess, false, 0},
        {"an Evolution folder without calendars",
         [](const QString& data) { QDir().mkpath(data + "/evolution/calendar/system"); },
         Authorization::fullAccess, false, 0},
        {"a calendar folder that cannot be read",
         [](const QString& data) {
             // Emptied permissions make the folder unreadable to the OrdinaryUser the checks run
             // under.
             QDir().mkpath(data + "/orvik/calendars");
             QFile::setPermissions(data + "/orvik/calendars", {});
         },
         Authorization::denied, true, 0},
        {"a calendar file that cannot be read",
         [this](const QString& data) {
             put(data + "/orvik/calendars/work.ics", fixture("allday.ics"));
             QFile::setPermissions(data + "/orvik/calendars/work.ics", {});
         },
         Authorization::denied, true, 0},
        {"an Evolution calendar that cannot be read",
         [this](const QString& data) {
             put(data + "/evolution/calendar/system/calendar.ics", fixture("allday.ics"));
             QFile::setPermissions(data + "/evolution/calendar/system/calendar.ics", {});
         },
         Authorization::denied, true, 0},
        {"one calendar readable and one not",
         [this](const QString& data) {
             put(data + "/orvik/calendars/a.ics", fixture("allday.ics"));
             put(data + "/orvik/calendars/b.ics", fixture("allday.ics"));
             QFile::setPermissions(data + "/orvik/calendars/b.ics", {});
         },
         Authorization::fullAccess, true, 2},
    };
    // Each case gets its own data folder (case1, case2, …), so no source sees another case's
    // files; the config home is shared.
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString data = homePath() + QStringLiteral("/case%1/data").arg(++number);
        QDir().mkpath(data);
        c.make(data);
        platform::IcsCalendarSource source(data, configHome());
        // Before access is asked for, nothing has been looked at, whatever the folder holds.
        EXPECT_EQ(source.authorization(), Authorization::notDetermined) << "nothing looked at yet";
        const OrdinaryUser user(data);
        askForAccess(source);
        EXPECT_EQ(source.authorization(), c.authorization);
        EXPECT_EQ(source.hasCalendars(), c.hasCalendars);
        // In the mixed case only a.ics is read, giving its two events that week. Access stays full
        // because one calendar could be read.
        EXPECT_EQ(eventsOf(source, utc(2026, 12, 14), utc(2026, 12, 21)).size(), c.events);
        EXPECT_EQ(source.authorization(), c.authorization) << "a load finds the same";
        // The calendar folder path is fixed under the data home, whether or not it exists.
        EXPECT_EQ(source.calendarFolder(), data + QStringLiteral("/orvik/calendars"));
    }
}

TEST_F(IcsCalendarSourceTest, TheCalendarFolderIsMadeWhenMissing)
{
    platform::IcsCalendarSource source(dataHome(), configHome());
    QObject asker;
    std::optional<bool> made;
    // Making the folder is asynchronous; the answer comes back through the asker's callback.
    source.makeCalendarFolder(&asker, [&](bool result) { made = result; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return made.has_value(); }, 30000));
    EXPECT_TRUE(*made);
    EXPECT_TRUE(QFileInfo(source.calendarFolder()).isDir());

    // A file in its way keeps it from being made.
    platform::IcsCalendarSource blocked(homePath() + QStringLiteral("/blocked"), configHome());
    // A regular file named "orvik" sits where a folder is needed, so orvik/calendars cannot be
    // made and the callback gets false.
    writeFile(QStringLiteral("blocked/orvik"), "not a folder");
    // made is reset so the wait below waits for the second answer, not the first.
    made.reset();
    blocked.makeCalendarFolder(&asker, [&](bool result) { made = result; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return made.has_value(); }, 30000));
    EXPECT_FALSE(*made);
}

TEST_F(IcsCalendarSourceTest, CalendarsThatAppearChangeOrBecomeUnreadableAreNoticed)
{
    platform::IcsCalendarSource source(dataHome(), configHome());
    int changes = 0;
    // The handler only counts, so later waits can ask for a change after a known count.
    source.setChangedHandler([&] { ++changes; });
    askForAccess(source);
    EXPECT_EQ(source.authorization(), Authorization::fullAccess);
    EXPECT_FALSE(source.hasCalendars());

    put(evolutionCalendar(QStringLiteral("system")), fixture("allday.ics"));
    // Waits for both a change and the new calendar, since the notice alone does not show the
    // calendar was found.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes > 0 && source.hasCalendars(); }, 10000))
        << "a calendar that appears is seen";
    // Of allday.ics, only one event falls on the 17th.
    EXPECT_EQ(eventsOf(source, utc(2026, 12, 17), utc(2026, 12, 18)).size(), 1);

    // Saved the way editors save: a new file renamed over the old one.
    int before = changes;
    // put renames a new file over the old one, so the watch must notice a replaced file, not just
    // a written one.
    put(evolutionCalendar(QStringLiteral("system")), fixture("recurring.ics"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes > before; }, 10000));
    const QList<platform::CalendarEvent> events = eventsOf(source, utc(2026, 12, 28), utc(2026, 12, 29));
    // recurring.ics gives just the Standup on the 28th in this one-day window.
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().title, QStringLiteral("Standup"));

    // Its mode changed, so it cannot be read any more: access is denied until it can again.
    const QString file = evolutionCalendar(QStringLiteral("system"));
    // First no permission bits, which denies access; then owner read-write and read for group and
    // others, which gives full access back.
    const struct {
        QFile::Permissions permissions;
        Authorization authorization;
    } modes[] = {{{}, Authorization::denied},
                 {QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther,
                  Authorization::fullAccess}};
    for (const auto& mode : modes) {
        before = changes;
        ASSERT_TRUE(QFile::setPermissions(file, mode.permissions));
        // The user is set up after the mode change and held through the wait, one per mode.
        const OrdinaryUser user(dataHome());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return changes > before && source.authorization() == mode.authorization; }, 10000));
    }
}

TEST_F(IcsCalendarSourceTest, ARuleThatRecursEverySecondIsBounded)
{
    // A rule recurring every second from the 1st of December; a week's window alone holds 604800
    // seconds, so unbounded stepping would be huge.
    put(ownCalendar(QStringLiteral("storm.ics")),
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\nBEGIN:VEVENT\r\nUID:s@x\r\n"
        "DTSTAMP:20260101T000000Z\r\nDTSTART:20261201T000000Z\r\nDTEND:20261201T000001Z\r\n"
        "RRULE:FREQ=SECONDLY\r\nSUMMARY:Tick\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    platform::IcsCalendarSource source(dataHome(), configHome());
    const auto events = eventsOf(source, utc(2026, 12, 13), utc(2026, 12, 20));
    // However many seconds the window holds, the result is capped at the calendar's maximumSteps.
    EXPECT_LE(events.size(), platform::IcsCalendar::maximumSteps);
}

TEST_F(IcsCalendarSourceTest, AGoneAskerGetsNothingAndAnAskersNewerLoadReplacesItsWaitingOne)
{
    put(ownCalendar(QStringLiteral("work.ics")), fixture("recurring.ics"));
    platform::IcsCalendarSource source(dataHome(), configHome());
    // The asker is destroyed right after asking, so its callback must never run even though the
    // load goes on.
    auto gone = std::make_unique<QObject>();
    bool goneAnswered = false;
    source.loadEvents(utc(2026, 12, 13), utc(2026, 12, 29), gone.get(),
                      [&](const QList<platform::CalendarEvent>&) { goneAnswered = true; });
    gone.reset();

    // Loads run one at a time: these two wait for the first, and the second replaces the first.
    QObject asker;
    QList<QDateTime> answers;
    // Each answer appends its starts and then an invalid QDateTime as a marker, so separate
    // answers can be told apart in one list.
    const auto record = [&](const QList<platform::CalendarEvent>& events) {
        for (const platform::CalendarEvent& e : events)
            answers.append(e.start.toUTC());
        answers.append(QDateTime());
    };
    // Both loads queue behind the gone asker's load and come from the same asker, so the 2020
    // window should be replaced by the December one and never answered.
    source.loadEvents(utc(2020, 1, 1), utc(2020, 1, 7), &asker, record);
    source.loadEvents(utc(2026, 12, 28), utc(2026, 12, 29), &asker, record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.isEmpty(); }, 60000));
    // Any other answer would have come before this one.
    EXPECT_EQ(answers, (QList<QDateTime>{utc(2026, 12, 28, 9), QDateTime()}));
    EXPECT_FALSE(goneAnswered);
}

TEST(CalendarColorTest, ColourTextsAreRead)
{
    // Six hex digits give opaque ARGB. With eight digits the last pair is the alpha and moves to
    // the top byte: "#62A0EA80" becomes 0x8062A0EA. A missing '#' or a non-hex digit gives
    // nullopt.
    EXPECT_EQ(platform::parseCalendarColor(QStringLiteral("#62a0ea")), 0xFF62A0EAu);
    EXPECT_EQ(platform::parseCalendarColor(QStringLiteral("#62A0EA80")), 0x8062A0EAu);
    EXPECT_EQ(platform::parseCalendarColor(QStringLiteral("62a0ea")), std::nullopt);
    EXPECT_EQ(platform::parseCalendarColor(QStringLiteral("#xyzxyz")), std::nullopt);
}

} // namespace
} // namespace orvik::test
