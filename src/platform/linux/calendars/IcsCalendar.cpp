#include "platform/linux/calendars/IcsCalendar.h"

#include "platform/OutsideText.h"
#include "platform/linux/calendars/IcalLibrary.h"

#include <libical/ical.h>

#include <QColor>
#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

namespace orvik::platform {
namespace {

struct Occurrence {
    qint64 start = 0;
    qint64 end = 0;
};

QDateTime wallTime(const icaltimetype& t)
{
    return QDateTime(QDate(t.year, t.month, t.day),
                     t.is_date ? QTime(0, 0) : QTime(t.hour, t.minute, t.second));
}

icaltimezone* zoneNamed(icalcomponent* root, const char* tzid)
{
    if (!tzid || !*tzid)
        return nullptr;
    if (icaltimezone* zone = icalcomponent_get_timezone(root, tzid))
        return zone;
    return icaltimezone_get_builtin_timezone(tzid);
}

const char* tzidOf(icalproperty* property)
{
    if (!property)
        return nullptr;
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return parameter ? icalparameter_get_tzid(parameter) : nullptr;
}

// Seconds since the epoch of `t`, read in the zone its property names.
std::optional<qint64> epochOf(icaltimetype t, const char* tzid, icalcomponent* root)
{
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t))
        return std::nullopt;
    if (t.is_date)
        return wallTime(t).toSecsSinceEpoch();
    if (icaltime_is_utc(t))
        return qint64(icaltime_as_timet(t));
    const icaltimezone* zone = t.zone;
    if (!zone)
        zone = zoneNamed(root, tzid);
    if (zone)
        return qint64(icaltime_as_timet_with_zone(t, zone));
    if (tzid) {
        const QTimeZone named{QByteArray(tzid)};
        if (named.isValid())
            return QDateTime(wallTime(t).date(), wallTime(t).time(), named).toSecsSinceEpoch();
    }
    // A floating time is the same wall time wherever the user is.
    return wallTime(t).toSecsSinceEpoch();
}

QString textOf(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Whether `list`, one of a rule's BY parts, is empty.
template <size_t Size> bool isUnset(const short (&list)[Size])
{
    return list[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

// A date's weekday as Qt counts it (Monday 1 … Sunday 7) from libical's (Sunday 1 … Saturday 7).
int qtWeekday(icalrecurrencetype_weekday day)
{
    return day == ICAL_SUNDAY_WEEKDAY ? 7 : int(day) - 1;
}

// Floor division for day and month counts that may lie before the rule's start.
qint64 floorDivide(qint64 a, qint64 b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

class Expander {
public:
    Expander(icalcomponent* root, qint64 from, qint64 to, IcsCalendar::Expansion expansion)
        : m_root(root)
        , m_from(from)
        , m_to(to)
        , m_expansion(expansion)
    {}

    // The occurrences of one event (one VEVENT) that overlap the window, earliest first,
    // leaving out those in `replaced` (starts taken over by a changed occurrence).
    QList<Occurrence> occurrences(icalcomponent* event, const QSet<qint64>& replaced) const
    {
        QList<Occurrence> found;
        icalproperty* startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
        if (!startProperty)
            return found;
        const icaltimetype dtstart = icalcomponent_get_dtstart(event);
        const char* startZone = tzidOf(startProperty);
        const std::optional<qint64> start = epochOf(dtstart, startZone, m_root);
        if (!start)
            return found;
        const qint64 length = lengthOf(event, dtstart, *start);

        auto consider = [&](qint64 occurrenceStart) {
            if (replaced.contains(occurrenceStart))
                return;
            const qint64 occurrenceEnd = occurrenceStart + length;
            // Overlapping the window; an event of no length counts at its instant.
            if (occurrenceStart > m_to || occurrenceEnd < m_from || (length > 0 && occurrenceEnd == m_from))
                return;
            found.append({occurrenceStart, occurrenceEnd});
        };

        const bool recurs = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) ||
                            icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
        if (!recurs || icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) {
            consider(*start);
            return found;
        }

        QSet<qint64> excluded;
        for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
            icaltimetype exdate = icalproperty_get_exdate(p);
            // A date-only exclusion of a timed event removes the occurrence of that day.
            if (exdate.is_date && !dtstart.is_date) {
                exdate.is_date = 0;
                exdate.hour = dtstart.hour;
                exdate.minute = dtstart.minute;
                exdate.second = dtstart.second;
            }
            if (const auto at = epochOf(exdate, tzidOf(p) ? tzidOf(p) : startZone, m_root))
                excluded.insert(*at);
        }

        QSet<qint64> seen;
        auto add = [&](qint64 at) {
            if (excluded.contains(at) || seen.contains(at))
                return;
            seen.insert(at);
            consider(at);
        };

        bool hasRule = false;
        for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
            hasRule = true;
            expandRule(icalproperty_get_rrule(p), dtstart, startZone, length, add);
        }
        if (!hasRule)
            add(*start);
        for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
            const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
            const icaltimetype at = icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
            if (const auto epoch = epochOf(at, tzidOf(p) ? tzidOf(p) : startZone, m_root))
                add(*epoch);
        }
        std::sort(found.begin(), found.end(),
                  [](const Occurrence& a, const Occurrence& b) { return a.start < b.start; });
        return found;
    }

private:
    qint64 lengthOf(icalcomponent* event, const icaltimetype& dtstart, qint64 start) const
    {
        if (icalproperty* endProperty = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
            const icaltimetype dtend = icalcomponent_get_dtend(event);
            if (const auto end = epochOf(dtend, tzidOf(endProperty), m_root))
                return std::max<qint64>(0, *end - start);
        }
        if (icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
            const icaldurationtype duration = icalcomponent_get_duration(event);
            if (!icaldurationtype_is_bad_duration(duration))
                return std::max(0, icaldurationtype_as_int(duration));
        }
        return dtstart.is_date ? 86400 : 0;
    }

    template <typename Add>
    void expandRule(icalrecurrencetype rule, icaltimetype dtstart, const char* startZone, qint64 length,
                    Add& add) const
    {
        if (m_expansion == IcsCalendar::Expansion::direct &&
            expandDirectly(rule, dtstart, startZone, length, add))
            return;
        if (!dtstart.zone && startZone)
            if (const icaltimezone* zone = zoneNamed(m_root, startZone))
                dtstart = icaltime_set_timezone(&dtstart, zone);
        icalrecur_iterator* iterator = icalrecur_iterator_new(rule, dtstart);
        if (!iterator)
            return;
        // Without a count the rule can be entered near the window instead of at its first
        // occurrence, which may lie decades back. libical enters a rule with an interval at the
        // entry time itself, off the rule's own grid (every 7 hours from 9:00 would run from
        // 3:00), so only a rule of every period is entered so.
        if (rule.count == 0 && rule.interval <= 1 && m_expansion == IcsCalendar::Expansion::direct) {
            const qint64 enterAt = m_from - length - 86400;
            const std::optional<qint64> first = epochOf(dtstart, startZone, m_root);
            if (first && enterAt > *first) {
                // A floating start is entered by its wall time read as UTC; the day of margin
                // covers the difference.
                const icaltimezone* zone =
                    dtstart.zone ? dtstart.zone
                                 : (icaltime_is_utc(dtstart) ? icaltimezone_get_utc_timezone() : nullptr);
                icaltimetype jump = icaltime_from_timet_with_zone(time_t(enterAt), dtstart.is_date, zone);
                icalrecur_iterator_set_start(iterator, jump);
            }
        }
        for (int step = 0; step < IcsCalendar::maximumSteps; ++step) {
            icaltimetype next = icalrecur_iterator_next(iterator);
            if (icaltime_is_null_time(next))
                break;
            // Read as UTC, a wall time is off by at most a day's offsets; occurrences that far
            // before the window skip the costly conversion through their zone.
            const qint64 roughly = qint64(icaltime_as_timet(next));
            if (roughly + length + 2 * 86400 < m_from)
                continue;
            if (roughly - 2 * 86400 > m_to)
                break;
            if (!next.zone && dtstart.zone)
                next = icaltime_set_timezone(&next, dtstart.zone);
            const std::optional<qint64> at = epochOf(next, startZone, m_root);
            if (!at)
                break;
            if (*at > m_to)
                break;
            add(*at);
        }
        icalrecur_iterator_free(iterator);
    }

    // The rule's occurrences near the window, reckoned from its shape instead of stepped through
    // from its first date: a period's start is found by arithmetic on dates and only the periods
    // that reach the window are looked at, so a rule begun years ago (or counted from then) costs
    // what a new one costs. Taken for the shapes most calendars hold: every n days, weeks (on
    // given weekdays), months or years, without further BY parts. False for any other rule, which
    // libical's iterator then steps through.
    template <typename Add>
    bool expandDirectly(const icalrecurrencetype& rule, const icaltimetype& dtstart, const char* startZone,
                        qint64 length, Add& add) const
    {
        if ((rule.rscale && *rule.rscale && qstrcmp(rule.rscale, "GREGORIAN") != 0) || rule.interval < 1 ||
            !isUnset(rule.by_second) || !isUnset(rule.by_minute) || !isUnset(rule.by_hour) ||
            !isUnset(rule.by_month_day) || !isUnset(rule.by_year_day) || !isUnset(rule.by_week_no) ||
            !isUnset(rule.by_month) || !isUnset(rule.by_set_pos))
            return false;
        const QDate first(dtstart.year, dtstart.month, dtstart.day);
        if (!first.isValid())
            return false;
        const qint64 interval = rule.interval;
        // Dates are wall dates in the event's zone; a margin of two days on each side covers every
        // zone's offset from UTC. Each candidate is then placed exactly by add().
        const QDate windowFirst =
            QDateTime::fromSecsSinceEpoch(m_from - length, QTimeZone::utc()).date().addDays(-2);
        const QDate windowLast = QDateTime::fromSecsSinceEpoch(m_to, QTimeZone::utc()).date().addDays(2);
        if (!windowFirst.isValid() || !windowLast.isValid())
            return false;

        std::optional<qint64> until;
        std::optional<QDate> untilDate;
        if (!icaltime_is_null_time(rule.until)) {
            if (rule.until.is_date) {
                untilDate = QDate(rule.until.year, rule.until.month, rule.until.day);
            } else {
                until = epochOf(rule.until, icaltime_is_utc(rule.until) ? nullptr : startZone, m_root);
                if (!until)
                    return false;
            }
        }
        const qint64 count = rule.count > 0 ? rule.count : std::numeric_limits<qint64>::max();
        // Places the occurrence on `date`, numbered `index` from the first; false once the rule has
        // ended (by count or end date) or the window is passed.
        auto place = [&](const QDate& date, qint64 index) {
            if (index >= count || date > windowLast || (untilDate && date > *untilDate))
                return false;
            if (date < windowFirst)
                return true;
            icaltimetype at = dtstart;
            at.year = date.year();
            at.month = date.month();
            at.day = date.day();
            const std::optional<qint64> epoch = epochOf(at, startZone, m_root);
            if (!epoch || (until && *epoch > *until))
                return false;
            add(*epoch);
            return true;
        };

        switch (rule.freq) {
        case ICAL_DAILY_RECURRENCE: {
            if (!isUnset(rule.by_day))
                return false;
            const qint64 step = interval;
            qint64 k = std::max<qint64>(0, floorDivide(first.daysTo(windowFirst), step));
            for (int n = 0; n < IcsCalendar::maximumSteps && place(first.addDays(k * step), k); ++n, ++k) {
            }
            return true;
        }
        case ICAL_WEEKLY_RECURRENCE: {
            // The weekdays of each week, as days after the week's first day.
            const int weekStart =
                qtWeekday(rule.week_start == ICAL_NO_WEEKDAY ? ICAL_MONDAY_WEEKDAY : rule.week_start);
            const int firstOffset = (first.dayOfWeek() - weekStart + 7) % 7;
            std::vector<int> offsets;
            if (isUnset(rule.by_day)) {
                offsets.push_back(firstOffset);
            } else {
                for (size_t i = 0; i < std::size(rule.by_day) && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX;
                     ++i) {
                    if (icalrecurrencetype_day_position(rule.by_day[i]) != 0)
                        return false;
                    const int offset =
                        (qtWeekday(icalrecurrencetype_day_day_of_week(rule.by_day[i])) - weekStart + 7) % 7;
                    if (std::find(offsets.begin(), offsets.end(), offset) == offsets.end())
                        offsets.push_back(offset);
                }
                std::sort(offsets.begin(), offsets.end());
            }
            // A start that is not one of the rule's days is counted differently by libical.
            if (std::find(offsets.begin(), offsets.end(), firstOffset) == offsets.end())
                return false;
            const qint64 inFirstWeek = std::count_if(offsets.begin(), offsets.end(),
                                                     [&](int offset) { return offset >= firstOffset; });
            const QDate firstWeek = first.addDays(-firstOffset);
            const qint64 step = 7 * interval;
            qint64 k = std::max<qint64>(0, floorDivide(firstWeek.daysTo(windowFirst), step));
            for (int n = 0; n < IcsCalendar::maximumSteps; ++n, ++k) {
                const QDate week = firstWeek.addDays(k * step);
                qint64 index = k == 0 ? 0 : inFirstWeek + (k - 1) * qint64(offsets.size());
                for (const int offset : offsets) {
                    if (k == 0 && offset < firstOffset)
                        continue;
                    if (!place(week.addDays(offset), index++))
                        return true;
                }
            }
            return true;
        }
        case ICAL_MONTHLY_RECURRENCE: {
            // Months without the start's day would be left out, which arithmetic cannot count.
            if (!isUnset(rule.by_day) || first.day() > 28)
                return false;
            const qint64 monthsToWindow =
                (windowFirst.year() - first.year()) * 12 + (windowFirst.month() - first.month());
            qint64 k = std::max<qint64>(0, floorDivide(monthsToWindow, interval));
            for (int n = 0; n < IcsCalendar::maximumSteps && place(first.addMonths(int(k * interval)), k);
                 ++n, ++k) {
            }
            return true;
        }
        case ICAL_YEARLY_RECURRENCE: {
            if (!isUnset(rule.by_day) || (first.month() == 2 && first.day() == 29))
                return false;
            qint64 k = std::max<qint64>(0, floorDivide(windowFirst.year() - first.year(), interval));
            for (int n = 0; n < IcsCalendar::maximumSteps && place(first.addYears(int(k * interval)), k);
                 ++n, ++k) {
            }
            return true;
        }
        default:
            return false;
        }
    }

    icalcomponent* m_root;
    qint64 m_from;
    qint64 m_to;
    IcsCalendar::Expansion m_expansion;
};

} // namespace

std::optional<quint32> parseCalendarColor(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u'#') || (trimmed.size() != 7 && trimmed.size() != 9))
        return std::nullopt;
    bool ok = false;
    const quint32 value = trimmed.mid(1).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return trimmed.size() == 7 ? (0xFF000000u | value) : ((value >> 8) | ((value & 0xFFu) << 24));
}

IcsCalendar::IcsCalendar(icalcomponent_impl* root)
    : m_root(root, [](icalcomponent_impl* component) { icalcomponent_free(component); })
{}

std::optional<IcsCalendar> IcsCalendar::parse(const QByteArray& text)
{
    if (text.isEmpty() || text.size() > maximumFileBytes || !icalLibraryLoaded())
        return std::nullopt;
    const QByteArray terminated = text + '\0';
    icalcomponent* root = icalparser_parse_string(terminated.constData());
    // The parser keeps an error for the next caller; clear it so one bad file does not stain
    // the others.
    icalerror_clear_errno();
    if (!root)
        return std::nullopt;
    if (icalcomponent_isa(root) != ICAL_VCALENDAR_COMPONENT) {
        icalcomponent_free(root);
        return std::nullopt;
    }
    IcsCalendar calendar(root);
    for (icalproperty* p = icalcomponent_get_first_property(root, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(root, ICAL_ANY_PROPERTY)) {
        const char* name = icalproperty_get_property_name(p);
        const QString propertyName = textOf(name);
        if (propertyName == QLatin1String("COLOR") ||
            propertyName == QLatin1String("X-APPLE-CALENDAR-COLOR")) {
            if (const auto color = parseCalendarColor(textOf(icalproperty_get_value_as_string(p)))) {
                calendar.m_color = color;
                break;
            }
            const QColor named(textOf(icalproperty_get_value_as_string(p)).trimmed());
            if (named.isValid()) {
                calendar.m_color = named.rgba();
                break;
            }
        }
    }
    return calendar;
}

QList<CalendarEvent> IcsCalendar::events(const QDateTime& from, const QDateTime& to,
                                         std::optional<quint32> color, Expansion expansion) const
{
    icalcomponent* root = m_root.get();
    const qint64 fromSeconds = from.toSecsSinceEpoch();
    const qint64 toSeconds = to.toSecsSinceEpoch();
    Expander expander(root, fromSeconds, toSeconds, expansion);

    // The starts that changed occurrences take over, per event.
    QHash<QString, QSet<qint64>> replacedByUid;
    for (icalcomponent* event = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
        icalproperty* recurrenceId = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
        if (!recurrenceId)
            continue;
        if (const auto at = epochOf(icalcomponent_get_recurrenceid(event), tzidOf(recurrenceId), root))
            replacedByUid[textOf(icalcomponent_get_uid(event))].insert(*at);
    }

    QList<CalendarEvent> events;
    const QSet<qint64> none;
    for (icalcomponent* event = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
        if (icalcomponent_get_first_property(event, ICAL_STATUS_PROPERTY) &&
            icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED)
            continue;
        const bool isChange = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr;
        const auto replaced = replacedByUid.constFind(textOf(icalcomponent_get_uid(event)));
        const QSet<qint64>& skip = (!isChange && replaced != replacedByUid.constEnd()) ? *replaced : none;
        const QList<Occurrence> occurrences = expander.occurrences(event, skip);
        if (occurrences.isEmpty())
            continue;
        const QString summary = boundedText(icalcomponent_get_summary(event));
        const bool isAllDay = icalcomponent_get_dtstart(event).is_date;
        for (const Occurrence& occurrence : occurrences) {
            CalendarEvent item;
            if (!summary.isEmpty())
                item.title = summary;
            item.start = QDateTime::fromSecsSinceEpoch(occurrence.start);
            item.end = QDateTime::fromSecsSinceEpoch(occurrence.end);
            item.isAllDay = isAllDay;
            item.color = color ? color : m_color;
            events.append(std::move(item));
        }
    }
    return events;
}

} // namespace orvik::platform
