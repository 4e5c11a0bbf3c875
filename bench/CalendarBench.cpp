// A calendar of 2,000 events (single events over two years, weekly and daily series from years
// back with exceptions and changed occurrences, some in other time zones and all-day): parsing
// the file, expanding it for the next-event window (one hour back, seven days ahead), and both;
// and, for comparison, the same expansion with every rule stepped through by libical from its
// first occurrence.
#include "platform/linux/calendars/IcsCalendar.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

namespace {

constexpr int kEventCount = 2000;

QByteArray stamp(const QDateTime& at)
{
    return at.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

const QByteArray& bigCalendar()
{
    static const QByteArray text = [] {
        QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Orvik bench//EN\r\n";
        const QDateTime origin(QDate(2025, 12, 1), QTime(8, 0), QTimeZone::utc());
        for (int i = 0; i < kEventCount; ++i) {
            const QByteArray uid = "event-" + QByteArray::number(i) + "@bench";
            ics += "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20250101T000000Z\r\nSUMMARY:Event " +
                   QByteArray::number(i) + "\r\n";
            switch (i % 10) {
            case 0: { // a weekly series since 2019, with an exception
                const QDateTime start = QDateTime(QDate(2019, 1, 7 + i % 5), QTime(9, 0), QTimeZone::utc());
                ics += "DTSTART:" + stamp(start) + "\r\nDTEND:" + stamp(start.addSecs(1800)) +
                       "\r\nRRULE:FREQ=WEEKLY\r\nEXDATE:" + stamp(start.addDays(7 * 100)) + "\r\n";
                break;
            }
            case 1: { // a daily series in another zone, ten years long, by count
                ics += "DTSTART;TZID=America/New_York:20240102T073000\r\nDURATION:PT20M\r\n"
                       "RRULE:FREQ=DAILY;COUNT=3650\r\n";
                break;
            }
            case 2: // an all-day event
                ics += "DTSTART;VALUE=DATE:" +
                       origin.addDays(i % 700).date().toString(QStringLiteral("yyyyMMdd")).toLatin1() +
                       "\r\n";
                break;
            default: { // single events spread over two years
                const QDateTime start = origin.addSecs(qint64(i) * 31 * 3600);
                ics += "DTSTART:" + stamp(start) + "\r\nDTEND:" + stamp(start.addSecs(3600)) + "\r\n";
            }
            }
            ics += "END:VEVENT\r\n";
            if (i % 10 == 0) { // a changed occurrence of the weekly series
                const QDateTime moved = QDateTime(QDate(2026, 12, 14), QTime(9, 0), QTimeZone::utc());
                ics += "BEGIN:VEVENT\r\nUID:" + uid +
                       "\r\nDTSTAMP:20250101T000000Z\r\nRECURRENCE-ID:" + stamp(moved) +
                       "\r\nDTSTART:" + stamp(moved.addSecs(7200)) +
                       "\r\nDTEND:" + stamp(moved.addSecs(9000)) + "\r\nSUMMARY:Moved\r\nEND:VEVENT\r\n";
            }
        }
        ics += "END:VCALENDAR\r\n";
        return ics;
    }();
    return text;
}

const QDateTime now(QDate(2026, 12, 14), QTime(10, 0), QTimeZone::utc());

void BM_ParseCalendar(benchmark::State& state)
{
    for (auto _ : state) {
        auto calendar = orvik::platform::IcsCalendar::parse(bigCalendar());
        benchmark::DoNotOptimize(calendar.has_value());
    }
    state.SetItemsProcessed(state.iterations() * kEventCount);
}
BENCHMARK(BM_ParseCalendar)->Unit(benchmark::kMillisecond);

void BM_ExpandForWindow(benchmark::State& state)
{
    const auto calendar = orvik::platform::IcsCalendar::parse(bigCalendar());
    size_t found = 0;
    for (auto _ : state) {
        const auto events = calendar->events(now.addSecs(-3600), now.addSecs(604800));
        found = size_t(events.size());
        benchmark::DoNotOptimize(found);
    }
    state.counters["occurrences"] = double(found);
    state.SetItemsProcessed(state.iterations() * kEventCount);
}
BENCHMARK(BM_ExpandForWindow)->Unit(benchmark::kMillisecond);

void BM_ExpandFromFirstOccurrences(benchmark::State& state)
{
    const auto calendar = orvik::platform::IcsCalendar::parse(bigCalendar());
    size_t found = 0;
    for (auto _ : state) {
        const auto events = calendar->events(now.addSecs(-3600), now.addSecs(604800), std::nullopt,
                                             orvik::platform::IcsCalendar::Expansion::fromFirstOccurrence);
        found = size_t(events.size());
        benchmark::DoNotOptimize(found);
    }
    state.counters["occurrences"] = double(found);
    state.SetItemsProcessed(state.iterations() * kEventCount);
}
BENCHMARK(BM_ExpandFromFirstOccurrences)->Unit(benchmark::kMillisecond);

void BM_ParseAndExpand(benchmark::State& state)
{
    for (auto _ : state) {
        const auto calendar = orvik::platform::IcsCalendar::parse(bigCalendar());
        const auto events = calendar->events(now.addSecs(-3600), now.addSecs(604800));
        benchmark::DoNotOptimize(events.size());
    }
    state.SetItemsProcessed(state.iterations() * kEventCount);
}
BENCHMARK(BM_ParseAndExpand)->Unit(benchmark::kMillisecond);

} // namespace
