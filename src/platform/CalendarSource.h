#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace orvik::platform {

// One occurrence of an event of the user's calendars (a recurring event gives one per
// occurrence).
struct CalendarEvent {
    // Nothing when the event has no title.
    std::optional<QString> title;
    QDateTime start;
    QDateTime end;
    bool isAllDay = false;
    // The calendar's colour as 0xAARRGGBB; nothing when the calendar has none.
    std::optional<quint32> color;

    bool operator==(const CalendarEvent&) const = default;
};

// The user's calendars: their events in a time window, and a notice when they change.
class CalendarSource {
public:
    // The numbers are the ones the calendar monitor's rules use.
    enum class Authorization { notDetermined = 0, restricted = 1, denied = 2, fullAccess = 3, writeOnly = 4 };

    virtual ~CalendarSource() = default;

    virtual Authorization authorization() const = 0;
    // Asks for full access; `answered` is called once on the GUI thread when the answer is known,
    // never before this call has returned.
    virtual void requestFullAccess(std::function<void()> answered) = 0;

    using EventsLoaded = std::function<void(QList<CalendarEvent>)>;
    // Reads every occurrence of every calendar that overlaps [from, to], in the calendars' own
    // order, and hands them to `loaded` on the GUI thread, at once or later: a source whose
    // reading is costly reads off the GUI thread. `loaded` is never called once `context` (the
    // GUI-thread object it belongs to) is gone. A source may drop a load that a newer one of the
    // same `context` overtakes before it began; its `loaded` is then never called.
    virtual void loadEvents(const QDateTime& from, const QDateTime& to, QObject* context,
                            EventsLoaded loaded) = 0;
    // `changed` is called on the GUI thread whenever a calendar's events, or whether there are
    // calendars and they can be read, may have changed.
    virtual void setChangedHandler(std::function<void()> changed) = 0;

    // Whether the user has any calendar at all, readable or not, as last found. Without one
    // there is nothing to grant access to: the source answers full access with no events.
    virtual bool hasCalendars() const = 0;
    // The folder the user puts calendar files into, whether it exists or not; empty when the
    // source has none.
    virtual QString calendarFolder() const = 0;
    // Makes calendarFolder() where it is missing, off the GUI thread, then calls `done` on the
    // GUI thread with whether the folder is there; never once `context` is gone.
    virtual void makeCalendarFolder(QObject* context, std::function<void(bool made)> done) = 0;
};

} // namespace orvik::platform
