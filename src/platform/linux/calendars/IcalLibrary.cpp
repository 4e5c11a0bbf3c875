/*
 * Loads libical at run time and gives the calendar code each libical function it calls as a
 * forwarder with libical's own name. One macro list of functions is expanded three times: into the
 * members of a pointer table, into the symbol lookups that fill it, and into the C-linkage
 * definitions that call through it. ical() builds the table once, in a function-local static, and
 * icalLibraryLoaded() reports whether the library opened and every listed symbol resolved. A
 * forwarder calls its table pointer directly, so code must see icalLibraryLoaded() return true
 * before calling any of them.
 */
#include "platform/linux/calendars/IcalLibrary.h"

#include "platform/LoadedLibrary.h"

// Hidden: the definitions below stand in for libical's own within Orvik only, and never take the
// place of libical's functions for the library itself once it is loaded.
#pragma GCC visibility push(hidden)
#include <libical/ical.h>
#pragma GCC visibility pop

// Each function the calendar code calls: result, name, parameters, arguments.
#define ORVIK_ICAL_FUNCTIONS(X)                                                                              \
    X(icalcomponent*, icalparser_parse_string, (const char* str), (str))                                     \
    X(void, icalcomponent_free, (icalcomponent * component), (component))                                    \
    X(icalcomponent_kind, icalcomponent_isa, (const icalcomponent* component), (component))                  \
    X(icalcomponent*, icalcomponent_get_first_component,                                                     \
      (icalcomponent * component, icalcomponent_kind kind), (component, kind))                               \
    X(icalcomponent*, icalcomponent_get_next_component,                                                      \
      (icalcomponent * component, icalcomponent_kind kind), (component, kind))                               \
    X(icalproperty*, icalcomponent_get_first_property, (icalcomponent * component, icalproperty_kind kind),  \
      (component, kind))                                                                                     \
    X(icalproperty*, icalcomponent_get_next_property, (icalcomponent * component, icalproperty_kind kind),   \
      (component, kind))                                                                                     \
    X(struct icaltimetype, icalcomponent_get_dtstart, (icalcomponent * comp), (comp))                        \
    X(struct icaltimetype, icalcomponent_get_dtend, (icalcomponent * comp), (comp))                          \
    X(struct icaldurationtype, icalcomponent_get_duration, (icalcomponent * comp), (comp))                   \
    X(struct icaltimetype, icalcomponent_get_recurrenceid, (icalcomponent * comp), (comp))                   \
    X(enum icalproperty_status, icalcomponent_get_status, (icalcomponent * comp), (comp))                    \
    X(const char*, icalcomponent_get_summary, (icalcomponent * comp), (comp))                                \
    X(const char*, icalcomponent_get_uid, (icalcomponent * comp), (comp))                                    \
    X(icaltimezone*, icalcomponent_get_timezone, (icalcomponent * comp, const char* tzid), (comp, tzid))     \
    X(const char*, icalproperty_get_property_name, (const icalproperty* prop), (prop))                       \
    X(const char*, icalproperty_get_value_as_string, (const icalproperty* prop), (prop))                     \
    X(icalparameter*, icalproperty_get_first_parameter, (icalproperty * prop, icalparameter_kind kind),      \
      (prop, kind))                                                                                          \
    X(struct icalrecurrencetype, icalproperty_get_rrule, (const icalproperty* prop), (prop))                 \
    X(struct icaldatetimeperiodtype, icalproperty_get_rdate, (const icalproperty* prop), (prop))             \
    X(struct icaltimetype, icalproperty_get_exdate, (const icalproperty* prop), (prop))                      \
    X(const char*, icalparameter_get_tzid, (const icalparameter* value), (value))                            \
    X(icalrecur_iterator*, icalrecur_iterator_new,                                                           \
      (struct icalrecurrencetype rule, struct icaltimetype dtstart), (rule, dtstart))                        \
    X(int, icalrecur_iterator_set_start, (icalrecur_iterator * impl, struct icaltimetype start),             \
      (impl, start))                                                                                         \
    X(struct icaltimetype, icalrecur_iterator_next, (icalrecur_iterator * impl), (impl))                     \
    X(void, icalrecur_iterator_free, (icalrecur_iterator * impl), (impl))                                    \
    X(enum icalrecurrencetype_weekday, icalrecurrencetype_day_day_of_week, (short day), (day))               \
    X(int, icalrecurrencetype_day_position, (short day), (day))                                              \
    X(int, icaldurationtype_as_int, (struct icaldurationtype duration), (duration))                          \
    X(int, icaldurationtype_is_bad_duration, (struct icaldurationtype d), (d))                               \
    X(time_t, icaltime_as_timet, (const struct icaltimetype tt), (tt))                                       \
    X(time_t, icaltime_as_timet_with_zone, (const struct icaltimetype tt, const icaltimezone* zone),         \
      (tt, zone))                                                                                            \
    X(struct icaltimetype, icaltime_from_timet_with_zone,                                                    \
      (const time_t tm, const int is_date, const icaltimezone* zone), (tm, is_date, zone))                   \
    X(int, icaltime_is_null_time, (const struct icaltimetype t), (t))                                        \
    X(int, icaltime_is_utc, (const struct icaltimetype t), (t))                                              \
    X(int, icaltime_is_valid_time, (const struct icaltimetype t), (t))                                       \
    X(struct icaltimetype, icaltime_set_timezone, (struct icaltimetype * t, const icaltimezone* zone),       \
      (t, zone))                                                                                             \
    X(icaltimezone*, icaltimezone_get_builtin_timezone, (const char* location), (location))                  \
    X(icaltimezone*, icaltimezone_get_utc_timezone, (void), ())                                              \
    X(void, icalerror_clear_errno, (void), ())

namespace orvik::platform {
namespace {

// Holds one pointer for each listed function, typed from the declaration in libical's header, plus
// whether every pointer was found.
struct IcalFunctions {
// Each member starts as nullptr, so a library that fails to open leaves a table of null pointers
// with complete false.
#define ORVIK_ICAL_MEMBER(result, name, parameters, arguments) decltype(&::name) name = nullptr;
    ORVIK_ICAL_FUNCTIONS(ORVIK_ICAL_MEMBER)
#undef ORVIK_ICAL_MEMBER
    bool complete = false;
};

// The static below is initialised under C++'s thread-safe rule for local statics, so concurrent
// first callers wait for a single load. A failed load is never retried: every later call returns
// the same table.
const IcalFunctions& ical()
{
    // Opened once, by the first thread that asks; never closed, as parsed calendars live on.
    static const IcalFunctions functions = [] {
        // Kept open through exit: libical's zone caches stay reachable, not torn down with it.
        static auto* library = new LoadedLibrary(QByteArrayLiteral("libical.so.3"));
        // Starts empty; this is the value returned when opening fails.
        IcalFunctions found;
        // On failure the table keeps every pointer null and complete false for the rest of the
        // process.
        if (!library->open())
            return found;
        // Starts true and is ANDed with each lookup below. One missing symbol therefore makes the
        // whole table incomplete, while the pointers that were found stay filled in.
        found.complete = true;
// Asks the library for the function type (the pointer type with its pointer removed), looked up by
// the stringised name. The result is stored whether or not it is null.
#define ORVIK_ICAL_RESOLVE(result, name, parameters, arguments)                                              \
    found.name = library->symbol<std::remove_pointer_t<decltype(&::name)>>(#name);                            \
    found.complete = found.complete && found.name != nullptr;
        // Runs one lookup for each entry of the list, in list order.
        ORVIK_ICAL_FUNCTIONS(ORVIK_ICAL_RESOLVE)
#undef ORVIK_ICAL_RESOLVE
        return found;
    }();
    // Callers share this single table by reference.
    return functions;
}

} // namespace

// Opens and resolves the library on its first call, through ical().
bool icalLibraryLoaded()
{
    // The library opening alone is not enough: this is true only when every listed symbol resolved
    // as well.
    return ical().complete;
}

} // namespace orvik::platform

extern "C" {
// Defines each list entry with its result and parameter list and passes the arguments through
// unchanged. A call from the calendar code therefore reaches the library's function through the
// table. This relies on icalLibraryLoaded() having returned true, since a pointer from a failed
// load is null.
#define ORVIK_ICAL_DEFINE(result, name, parameters, arguments)                                               \
    result name parameters                                                                                   \
    {                                                                                                        \
        return orvik::platform::ical().name arguments;                                                       \
    }
// Emits one forwarding definition for each entry of the list, all inside the extern "C" block.
ORVIK_ICAL_FUNCTIONS(ORVIK_ICAL_DEFINE)
#undef ORVIK_ICAL_DEFINE
}
