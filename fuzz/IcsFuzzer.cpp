// Calendar files (.ics) from the user's calendar folders, as any program may have written them:
// parsed, and their events of one week expanded. Every occurrence found overlaps the week.
#include "platform/linux/calendars/IcsCalendar.h"

#include "support/FuzzEnvironment.h"

#include <QTimeZone>

#include <cstdint>
#include <cstdlib>

using namespace orvik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    const auto calendar =
        platform::IcsCalendar::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!calendar)
        return 0;
    const QDateTime from(QDate(2026, 3, 27), QTime(0, 0), QTimeZone::utc());
    const QDateTime to = from.addDays(7);
    for (const platform::CalendarEvent& event : calendar->events(from, to, calendar->color())) {
        if (!event.start.isValid() || !event.end.isValid() || event.end < event.start)
            std::abort();
        if (event.start > to || event.end < from)
            std::abort();
    }
    return 0;
}
