#include "widgets/CalendarMonitor.h"

#include "model/DockStore.h"
#include "platform/CalendarSource.h"
#include "platform/files/FileName.h"
#include "platform/linux/calendars/IcsCalendarSource.h"

#include <QDir>
#include <QMetaObject>

namespace orvik {

CalendarMonitor::CalendarMonitor(platform::Clock& clock, platform::CalendarSource& source,
                                 HasWidget hasWidget, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_source(source)
    , m_hasWidget(std::move(hasWidget))
    , m_poll(clock, refreshIntervalMs, [this] { refresh(); })
{
    m_source.setChangedHandler([this] { refresh(); });
    QMetaObject::invokeMethod(this, &CalendarMonitor::refresh, Qt::QueuedConnection);
}

CalendarMonitor::~CalendarMonitor()
{
    m_source.setChangedHandler({});
}

namespace {
CalendarMonitor* madeCalendarMonitor = nullptr;
} // namespace

CalendarMonitor& CalendarMonitor::shared()
{
    static auto* monitor =
        new CalendarMonitor(platform::Clock::system(), platform::IcsCalendarSource::shared(),
                            [] { return DockStore::shared().hasWidget(WidgetKind::nextEvent); });
    madeCalendarMonitor = monitor;
    return *monitor;
}

CalendarMonitor* CalendarMonitor::sharedIfMade()
{
    return madeCalendarMonitor;
}

void CalendarMonitor::refresh()
{
    if (!m_poll.keep(m_hasWidget && m_hasWidget()))
        return;
    // Whatever this refresh finds is newer than what a load still running would bring.
    const quint64 load = ++m_loads;
    const platform::CalendarSource::Authorization authorization = m_source.authorization();
    if (authorization != platform::CalendarSource::Authorization::notDetermined)
        setHasCalendars(m_source.hasCalendars());
    switch (authorization) {
    case platform::CalendarSource::Authorization::fullAccess: {
        setAccessDenied(false);
        const QDateTime now = m_clock.now();
        m_source.loadEvents(now.addSecs(-windowBeforeSeconds), now.addSecs(windowAfterSeconds), this,
                            [this, load](const QList<platform::CalendarEvent>& events) {
                                if (load != m_loads)
                                    return;
                                setHasCalendars(m_source.hasCalendars());
                                publish(nextEventAt(events, m_clock.now()));
                            });
        return;
    }
    case platform::CalendarSource::Authorization::notDetermined:
        if (m_requested)
            return;
        m_requested = true;
        m_source.requestFullAccess(
            [this] { QMetaObject::invokeMethod(this, &CalendarMonitor::refresh, Qt::QueuedConnection); });
        return;
    case platform::CalendarSource::Authorization::restricted:
    case platform::CalendarSource::Authorization::denied:
    case platform::CalendarSource::Authorization::writeOnly:
        setAccessDenied(true);
        publish(std::nullopt);
        return;
    }
}

std::optional<UpcomingEvent> CalendarMonitor::nextEventAt(const QList<platform::CalendarEvent>& events,
                                                          const QDateTime& now)
{
    const platform::CalendarEvent* next = nullptr;
    for (const platform::CalendarEvent& event : events) {
        if (event.isAllDay || !(event.end > now))
            continue;
        // Strictly earlier only: of equal starts the first one given stays.
        if (!next || event.start < next->start)
            next = &event;
    }
    if (!next)
        return std::nullopt;
    UpcomingEvent upcoming;
    upcoming.title = next->title.value_or(QStringLiteral("Event"));
    upcoming.start = next->start;
    upcoming.end = next->end;
    if (next->color)
        upcoming.color = QColor::fromRgba(*next->color);
    return upcoming;
}

void CalendarMonitor::publish(const std::optional<UpcomingEvent>& event)
{
    if (m_nextEvent == event)
        return;
    m_nextEvent = event;
    emit nextEventChanged();
}

QString CalendarMonitor::calendarFolder() const
{
    return m_source.calendarFolder();
}

QString CalendarMonitor::sourcesText(const QString& folder)
{
    QString text = QStringLiteral("Events come from Evolution's local calendars and from .ics files");
    if (!folder.isEmpty())
        text += QStringLiteral(" in ") + platform::homeAbbreviated(folder, QDir::homePath());
    return text + QLatin1Char('.');
}

void CalendarMonitor::prepareCalendarFolder(QObject* context, std::function<void(const QString&)> ready)
{
    const QString folder = m_source.calendarFolder();
    if (folder.isEmpty())
        return;
    m_source.makeCalendarFolder(context, [folder, ready = std::move(ready)](bool made) {
        if (made)
            ready(folder);
    });
}

void CalendarMonitor::setHasCalendars(bool has)
{
    if (m_hasCalendars == has)
        return;
    m_hasCalendars = has;
    emit hasCalendarsChanged();
}

void CalendarMonitor::setAccessDenied(bool denied)
{
    if (m_accessDenied == denied)
        return;
    m_accessDenied = denied;
    emit accessDeniedChanged();
}

} // namespace orvik
