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
// Linux asks no permission for files. Without any calendar there is nothing to deny: access
// counts as granted and there are no events (hasCalendars() says so). Access counts as denied
// only while calendars are there and none of them can be read (a file, or the calendar folder,
// that the user may not read). A file that cannot be read or parsed is skipped and the others
// are still read. Each file is parsed again only when it has changed.
//
// The calendar folders are looked at only on a worker thread, never on the GUI thread: the
// access request and every load look at them afresh, and authorization() and hasCalendars()
// answer what the last look found (not determined before the first). Loads run one at a time:
// the parsed files travel to the worker with the load and come back with its events. A look
// that finds another state than before calls the change handler.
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
    bool hasCalendars() const override { return m_hasCalendars; }
    QString calendarFolder() const override;
    void makeCalendarFolder(QObject* context, std::function<void(bool)> done) override;

private:
    // What one look at the calendar folders found.
    struct Survey {
        // The calendar files that can be read, in the order they are read.
        QStringList files;
        // A calendar file, or a folder that would hold some, is there but cannot be read.
        bool unreadable = false;
        // The folders and files to watch for changes.
        QStringList watched;
        Authorization authorization() const;
        bool hasCalendars() const { return !files.isEmpty() || unreadable; }
    };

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
        Survey survey;
    };

    void startLoad();
    // Takes in what a look found: the state it tells and the paths to watch.
    void take(const Survey& survey);
    // On the worker: these touch nothing but their arguments.
    static Survey look(const QString& dataHome);
    static QList<CalendarEvent> read(Cache& cache, Survey& survey, const QString& dataHome,
                                     const QString& configHome, const QDateTime& from, const QDateTime& to);
    static Cached& load(Cache& cache, const QString& path, const QString& dataHome,
                        const QString& configHome);
    static QList<CalendarEvent> eventsOf(Cached& cached, const QDateTime& from, const QDateTime& to);
    static std::optional<quint32> evolutionColor(const QString& calendarPath, const QString& dataHome,
                                                 const QString& configHome);

    QString m_dataHome;
    QString m_configHome;
    Authorization m_authorization = Authorization::notDetermined;
    bool m_hasCalendars = false;
    // A look started by the access request or a change is under way.
    bool m_looking = false;
    // Empty while a load has it on the worker.
    Cache m_cache;
    bool m_loading = false;
    std::deque<Request> m_waiting;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    std::function<void()> m_changed;
};

} // namespace orvik::platform
