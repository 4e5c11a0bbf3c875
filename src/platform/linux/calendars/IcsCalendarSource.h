#pragma once

#include "platform/CalendarSource.h"
#include "platform/linux/calendars/IcsCalendar.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>

namespace orvik::platform {

// The user's local calendars as .ics files: Evolution's local calendars
// ("<data home>/evolution/calendar/<id>/calendar.ics", coloured from its source file in
// "<config home>/evolution/sources/<id>.source") and any .ics file in "<data home>/orvik/calendars".
//
// Linux asks no permission for files: access counts as granted while at least one calendar file
// exists, and as denied while there is none. A file that cannot be read or parsed is skipped and
// the others are still read. Each file is parsed again only when it has changed.
//
// Parsing a large file and expanding its recurring events takes the better part of a second, so
// loads run on a worker thread, one at a time: the parsed files travel to the worker with the
// load and come back with its events.
class IcsCalendarSource final : public QObject, public CalendarSource {
    Q_OBJECT

public:
    IcsCalendarSource(QString dataHome, QString configHome, QObject* parent = nullptr);
    ~IcsCalendarSource() override;

    // Over $XDG_DATA_HOME and $XDG_CONFIG_HOME.
    static IcsCalendarSource& shared();

    Authorization authorization() const override;
    void requestFullAccess(std::function<void()> answered) override;
    void loadEvents(const QDateTime& from, const QDateTime& to, QObject* context,
                    EventsLoaded loaded) override;
    void setChangedHandler(std::function<void()> changed) override { m_changed = std::move(changed); }

    // The calendar files there are now, in the order they are read.
    QStringList calendarFiles() const;

private:
    struct Cached {
        QDateTime modified;
        qint64 size = -1;
        std::optional<IcsCalendar> calendar;
        std::optional<quint32> sourceColor;
        // The occurrences of a window a day wider on each side than the one last asked for,
        // reused while later windows lie inside it.
        QList<CalendarEvent> expanded;
        QDateTime expandedFrom;
        QDateTime expandedTo;
    };

    using Cache = QHash<QString, Cached>;
    struct Request {
        QDateTime from;
        QDateTime to;
        QPointer<QObject> context;
        EventsLoaded loaded;
    };
    struct Loaded {
        Cache cache;
        QList<CalendarEvent> events;
    };

    void startLoad();
    // On the worker: touches nothing but its arguments.
    static QList<CalendarEvent> read(Cache& cache, const QString& dataHome, const QString& configHome,
                                     const QDateTime& from, const QDateTime& to);
    static Cached& load(Cache& cache, const QString& path, const QString& dataHome,
                        const QString& configHome);
    static QList<CalendarEvent> eventsOf(Cached& cached, const QDateTime& from, const QDateTime& to);
    static std::optional<quint32> evolutionColor(const QString& calendarPath, const QString& dataHome,
                                                 const QString& configHome);
    void watch();

    QString m_dataHome;
    QString m_configHome;
    // Empty while a load has it on the worker.
    Cache m_cache;
    bool m_loading = false;
    std::deque<Request> m_waiting;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    std::function<void()> m_changed;
};

} // namespace orvik::platform
