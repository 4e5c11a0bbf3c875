#pragma once

#include "platform/Clock.h"
#include "system/NeededPoll.h"
#include "widgets/UpcomingEvent.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace orvik {

namespace platform {
class CalendarSource;
struct CalendarEvent;
} // namespace platform

// The next timed event of the user's calendars that has not ended, for the next-event widget.
// It looks every 60 s and whenever a calendar changes, while the dock holds a next-event widget
// (without one it keeps no timer, and refresh() is to be called when the items change),
// and asks for calendar access at most once a run. The calendars are read off the GUI thread;
// what a refresh finds shows when the reading is done.
class CalendarMonitor final : public QObject {
    Q_OBJECT

public:
    using HasWidget = std::function<bool()>;

    static constexpr int refreshIntervalMs = 60000;
    // The window asked for around now: one hour back, seven days ahead.
    static constexpr qint64 windowBeforeSeconds = 3600;
    static constexpr qint64 windowAfterSeconds = 604800;

    CalendarMonitor(platform::Clock& clock, platform::CalendarSource& source, HasWidget hasWidget,
                    QObject* parent = nullptr);
    ~CalendarMonitor() override;

    static CalendarMonitor& shared();
    // The shared monitor if something asked for it already, else null: a dock without its
    // tile never makes it, nor loads what it talks to.
    static CalendarMonitor* sharedIfMade();

    const std::optional<UpcomingEvent>& nextEvent() const { return m_nextEvent; }
    // Calendar access is anything but granted (after it was asked for).
    bool accessDenied() const { return m_accessDenied; }
    // Whether the user has any calendar at all; true until the calendars have been looked at.
    // Without one the widget shows no events and says where calendars come from.
    bool hasCalendars() const { return m_hasCalendars; }
    // The folder the user puts calendar files into (empty when there is none).
    QString calendarFolder() const;
    // Where events come from, as the tile and the settings say it: "Events come from Evolution's
    // local calendars and from .ics files in ~/.local/share/orvik/calendars", for the calendar
    // folder `folder` (none named when empty).
    static QString sourcesText(const QString& folder);
    // Makes the calendar folder where it is missing, off the GUI thread, then hands its path to
    // `ready` on the GUI thread; nothing is handed when it cannot be made or `context` is gone.
    void prepareCalendarFolder(QObject* context, std::function<void(const QString& folder)> ready);

    void refresh();
    void publish(const std::optional<UpcomingEvent>& event);

    // The event to show among `events` at `now`: the earliest-starting timed event that ends
    // after now (the first of equal starts); nothing when there is none.
    static std::optional<UpcomingEvent> nextEventAt(const QList<platform::CalendarEvent>& events,
                                                    const QDateTime& now);

signals:
    void nextEventChanged();
    void accessDeniedChanged();
    void hasCalendarsChanged();

private:
    void setAccessDenied(bool denied);
    void setHasCalendars(bool has);

    platform::Clock& m_clock;
    platform::CalendarSource& m_source;
    HasWidget m_hasWidget;
    std::optional<UpcomingEvent> m_nextEvent;
    bool m_accessDenied = false;
    bool m_hasCalendars = true;
    bool m_requested = false;
    // Counts the refreshes, so that a load that a later refresh overtook publishes nothing.
    quint64 m_loads = 0;
    NeededPoll m_poll;
};

} // namespace orvik
