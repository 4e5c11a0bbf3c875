/*
 * Exercises CalendarMonitor's choice of the next timed event and its refresh rules. The first
 * tests use a fake calendar source whose access answers, loads and change notices they drive by
 * hand; the later ones use IcsCalendarSource reading .ics files in a temporary home. The
 * fake-source tests share one monitor made in SetUp, with a fake clock and a widget check reading
 * m_hasWidget. They check which event is shown, when nextEventChanged fires, that access is
 * requested at most once, and that nothing is read and no timer kept without a widget. They also
 * check that loads overtaken by a later refresh or a denial, or outliving the monitor, publish
 * nothing. The file tests add folder permission cases and a large recurring calendar read while
 * the event loop keeps turning.
 */
#include "widgets/CalendarMonitor.h"

#include "FakeCalendarSource.h"
#include "FakeClock.h"
#include "OrdinaryUser.h"
#include "TempHomeTest.h"
#include "platform/CalendarSource.h"
#include "platform/linux/calendars/IcsCalendarSource.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <functional>
#include <memory>

namespace orvik::test {
namespace {

using Authorization = platform::CalendarSource::Authorization;

class CalendarMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The monitor is made before any test body runs, so the widget check must read m_hasWidget
        // at each call for a test that clears it afterwards to take effect.
        m_monitor = std::make_unique<CalendarMonitor>(m_clock, m_source, [this] { return m_hasWidget; });
    }

    // An event starting `startMinutes` from now and lasting `minutes`.
    platform::CalendarEvent event(const char* title, int startMinutes, int minutes, bool allDay = false) const
    {
        // Times are offsets from the fake clock's now: start -30 and length 40 is an event that
        // began half an hour ago and ends in ten minutes. A null title leaves the title unset.
        platform::CalendarEvent e;
        if (title)
            e.title = QString::fromUtf8(title);
        e.start = m_clock.now().addSecs(startMinutes * 60);
        e.end = e.start.addSecs(minutes * 60);
        e.isAllDay = allDay;
        return e;
    }

    FakeClock m_clock;
    FakeCalendarSource m_source;
    bool m_hasWidget = true;
    std::unique_ptr<CalendarMonitor> m_monitor;
};

TEST_F(CalendarMonitorTest, TheNextTimedEventThatHasNotEndedIsShown)
{
    // 'Over' starts at -30 and lasts 30, so it ends exactly now and counts as ended. 'Running'
    // (-30, 40) precedes 'Later' (5, 30) by its earlier start. With equal starts the first listed
    // wins, whatever its length, and an untitled event shows as 'Event'.
    const struct {
        const char* name;
        QList<platform::CalendarEvent> events;
        std::optional<QString> title;
    } cases[] = {
        {"all-day events are never shown",
         {event("Holiday", -60, 24 * 60, true), event("Standup", 30, 15)},
         QStringLiteral("Standup")},
        {"a running event comes before a later one",
         {event("Later", 5, 30), event("Running", -30, 40)},
         QStringLiteral("Running")},
        {"an event that ends now has ended", {event("Over", -30, 30)}, std::nullopt},
        {"equal starts keep the calendars' order",
         {event("First", 10, 5), event("Second", 10, 50)},
         QStringLiteral("First")},
        {"no title", {event(nullptr, 10, 5)}, QStringLiteral("Event")},
        {"nothing left", {}, std::nullopt},
    };
    // One monitor serves every case; each case replaces the source's events and refreshes again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_source.setEvents(c.events);
        m_monitor->refresh();
        ASSERT_EQ(m_monitor->nextEvent().has_value(), c.title.has_value());
        if (c.title) {
            EXPECT_EQ(m_monitor->nextEvent()->title, *c.title);
        }
    }
    // The window: one hour back, seven days ahead.
    EXPECT_EQ(m_source.lastWindow().first, m_clock.now().addSecs(-3600));
    // 604800 s is seven days of 86400 s, counted from the fake clock's now.
    EXPECT_EQ(m_source.lastWindow().second, m_clock.now().addSecs(604800));
}

TEST_F(CalendarMonitorTest, AnUnchangedEventNotifiesNobodyAndColoursCount)
{
    platform::CalendarEvent meeting = event("Meeting", 10, 30);
    // The colour is written as 0xAARRGGBB, and the monitor shows it as the opaque QColor with red
    // 0x33, green 0x66 and blue 0xCC.
    meeting.color = 0xFF3366CC;
    m_source.setEvents({meeting});
    QSignalSpy changes(m_monitor.get(), &CalendarMonitor::nextEventChanged);
    m_monitor->refresh();
    // A second refresh over the same event publishes nothing, so both refreshes together count one
    // change.
    m_monitor->refresh();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(m_monitor->nextEvent()->color, QColor(0x33, 0x66, 0xCC));

    meeting.color.reset();
    m_source.setEvents({meeting});
    m_monitor->refresh();
    EXPECT_EQ(changes.count(), 2) << "a colour and none differ";
}

TEST_F(CalendarMonitorTest, AccessIsAskedOnceARunAndRefusalShowsAsDenied)
{
    m_source.setEvents({event("Meeting", 10, 30)});
    m_source.setAuthorization(Authorization::notDetermined);
    // With authorization undetermined, a refresh requests access instead of querying, and the
    // second refresh adds no request.
    m_monitor->refresh();
    m_monitor->refresh();
    EXPECT_EQ(m_source.accessRequests(), 1);
    EXPECT_EQ(m_source.queries(), 0);
    EXPECT_FALSE(m_monitor->accessDenied());

    m_source.answer(Authorization::denied);
    QCoreApplication::processEvents(); // the answer refreshes
    EXPECT_TRUE(m_monitor->accessDenied());
    EXPECT_FALSE(m_monitor->nextEvent());

    // Granted later (a calendar appeared): the next refresh finds events.
    m_source.setAuthorization(Authorization::fullAccess);
    // A change notice alone re-reads the source, without a refresh call.
    m_source.notifyChanged();
    EXPECT_FALSE(m_monitor->accessDenied());
    ASSERT_TRUE(m_monitor->nextEvent());

    m_source.setAuthorization(Authorization::notDetermined);
    m_monitor->refresh();
    EXPECT_EQ(m_source.accessRequests(), 1) << "never a second request in one run";
}

TEST_F(CalendarMonitorTest, WithoutAWidgetNothingIsReadOrAskedAndNoTimerIsKept)
{
    m_hasWidget = false;
    m_source.setAuthorization(Authorization::notDetermined);
    // Pending events run here, with the widget already gone.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_clock.activeTimers(), 0) << "nothing to read: no timer wakes the dock";
    // Two whole intervals and a change notice pass with no read and no access request.
    m_clock.advance(CalendarMonitor::refreshIntervalMs * 2);
    m_source.notifyChanged();
    EXPECT_EQ(m_source.accessRequests(), 0);
    EXPECT_EQ(m_source.queries(), 0);

    // The widget arrives and the dock asks again: a read at once, then by the timer and on
    // changes.
    m_hasWidget = true;
    m_source.setAuthorization(Authorization::fullAccess);
    m_monitor->refresh();
    EXPECT_EQ(m_source.queries(), 1);
    EXPECT_EQ(m_clock.activeTimers(), 1);
    m_clock.advance(CalendarMonitor::refreshIntervalMs);
    EXPECT_EQ(m_source.queries(), 2);
    m_source.notifyChanged();
    EXPECT_EQ(m_source.queries(), 3);
}

TEST_F(CalendarMonitorTest, LoadsThatALaterRefreshOvertookOrWhoseMonitorIsGonePublishNothing)
{
    // Loads stay pending until finishLoad, whose index counts the loads still held: after two
    // refreshes, 0 is Old and 1 is New.
    m_source.holdLoads();
    QSignalSpy changes(m_monitor.get(), &CalendarMonitor::nextEventChanged);
    m_source.setEvents({event("Old", 10, 30)});
    m_monitor->refresh();
    m_source.setEvents({event("New", 20, 30)});
    m_monitor->refresh();
    ASSERT_EQ(m_source.heldLoads(), 2);
    EXPECT_FALSE(m_monitor->nextEvent()) << "nothing shows before the calendars are read";

    // The newer load ends first, the older one later.
    m_source.finishLoad(1);
    ASSERT_TRUE(m_monitor->nextEvent());
    EXPECT_EQ(m_monitor->nextEvent()->title, QStringLiteral("New"));
    // Only Old is held now, at index 0. Finishing it after New changes neither the shown event nor
    // the change count.
    m_source.finishLoad(0);
    EXPECT_EQ(m_monitor->nextEvent()->title, QStringLiteral("New"));
    EXPECT_EQ(changes.count(), 1);

    // Refused while a load runs: what the load brings stays out.
    m_monitor->refresh();
    m_source.setAuthorization(Authorization::denied);
    m_monitor->refresh();
    m_source.finishLoad(0);
    EXPECT_TRUE(m_monitor->accessDenied());
    EXPECT_FALSE(m_monitor->nextEvent());

    m_source.setAuthorization(Authorization::fullAccess);
    m_monitor->refresh();
    m_monitor.reset();
    m_source.finishLoad(0); // would run on a freed monitor
}

// The monitor over real calendar files.
class CalendarMonitorFilesTest : public TempHomeTest {};

TEST_F(CalendarMonitorFilesTest, ACalendarFolderMissingOrEmptyIsNoAccessCaseButAnUnreadableOneIs)
{
    // The folder IcsCalendarSource reads under the temporary data home. The cases change it in
    // order and share one monitor.
    const QString folder = dataHome() + QStringLiteral("/orvik/calendars");
    const struct {
        const char* name;
        std::function<void()> make;
        bool hasCalendars;
        bool accessDenied;
    } cases[] = {
        {"missing", [] {}, false, false},
        {"empty", [&] { QDir().mkpath(folder); }, false, false},
        {"unreadable", [&] { QFile::setPermissions(folder, {}); }, true, true},
        {"readable again",
         [&] {
             QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::ExeOther);
             writeFile(QStringLiteral(".local/share/orvik/calendars/work.ics"),
                       "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\nBEGIN:VEVENT\r\nUID:a@x\r\n"
                       "DTSTAMP:20260101T000000Z\r\nDTSTART:20260105T100000Z\r\nDTEND:20260105T103000Z\r\n"
                       "SUMMARY:Review\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
         },
         true, false},
    };
    platform::IcsCalendarSource source(dataHome(), configHome());
    // The clock stands at 09:00 UTC on 5 January 2026, so the 10:00 to 10:30 Review event written
    // in the last case falls inside the window and becomes the next event.
    FakeClock clock(QDateTime(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc()));
    CalendarMonitor monitor(clock, source, [] { return true; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const OrdinaryUser user(dataHome());
        // The first refresh asks for access; the folder's changes are seen from then on.
        monitor.refresh();
        // Polls for up to 10 s until the source has an authorization and the monitor reports this
        // case's calendars and denial.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return source.authorization() != Authorization::notDetermined &&
                       monitor.hasCalendars() == c.hasCalendars && monitor.accessDenied() == c.accessDenied;
            },
            10000));
        // A denied case must show no event.
        EXPECT_FALSE(monitor.nextEvent() && c.accessDenied);
    }
    // The event written in the last case may show only after its file has been read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.nextEvent().has_value(); }, 10000));
    EXPECT_EQ(monitor.nextEvent()->title, QStringLiteral("Review"));
}

TEST_F(CalendarMonitorFilesTest, TheGuiThreadRunsOnWhileALargeCalendarIsRead)
{
    // Two thousand weekly series since 2020, a minute apart.
    const QDateTime first(QDate(2020, 1, 6), QTime(10, 0), QTimeZone::utc());
    // Series i starts at 10:00 plus i minutes on 6 January 2020 and recurs weekly for 30 minutes.
    QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\n";
    for (int i = 0; i < 2000; ++i) {
        ics += QStringLiteral("BEGIN:VEVENT\r\nUID:series-%1@x\r\nDTSTAMP:20200101T000000Z\r\n"
                              "DTSTART:%2\r\nDURATION:PT30M\r\nRRULE:FREQ=WEEKLY\r\n"
                              "SUMMARY:Series %1\r\nEND:VEVENT\r\n")
                   .arg(i)
                   .arg(first.addSecs(i * 60).toString(QStringLiteral("yyyyMMdd'T'hhmmss'Z'")))
                   .toUtf8();
    }
    ics += "END:VCALENDAR\r\n";
    writeFile(QStringLiteral(".local/share/orvik/calendars/big.ics"), ics);

    platform::IcsCalendarSource source(dataHome(), configHome());
    FakeClock clock(QDateTime(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc()));
    CalendarMonitor monitor(clock, source, [] { return true; });
    // A timer of no interval fires at every turn of the event loop.
    int beats = 0;
    QTimer heartbeat;
    heartbeat.setInterval(0);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++beats; });
    heartbeat.start();
    int beatsWhenShown = -1;
    // Records the beat count at the moment the event is published.
    QObject::connect(&monitor, &CalendarMonitor::nextEventChanged, [&] { beatsWhenShown = beats; });

    monitor.refresh();
    EXPECT_FALSE(monitor.nextEvent()) << "read on the GUI thread";
    const int beatsAtStart = beats;
    ASSERT_TRUE(QTest::qWaitFor([&] { return beatsWhenShown >= 0; }, 120000));
    // Beats counted between refresh's return and publication mean the event loop kept turning
    // during the read.
    EXPECT_GT(beatsWhenShown, beatsAtStart) << "the GUI thread stood still while the calendar was read";
    ASSERT_TRUE(monitor.nextEvent());
    // Series 0 starts at 10:00, with every other series a minute or more after it, so its
    // occurrence on 5 January is the earliest one not yet ended at 09:00.
    EXPECT_EQ(monitor.nextEvent()->title, QStringLiteral("Series 0"));
    EXPECT_EQ(monitor.nextEvent()->start, QDateTime(QDate(2026, 1, 5), QTime(10, 0), QTimeZone::utc()));
}

} // namespace
} // namespace orvik::test
