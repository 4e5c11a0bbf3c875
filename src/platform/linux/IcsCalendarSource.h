#pragma once

#include "platform/CalendarSource.h"
#include "platform/linux/IcsCalendar.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace orvik::platform {

// The user's local calendars as .ics files: Evolution's local calendars
// ("<data home>/evolution/calendar/<id>/calendar.ics", coloured from its source file in
// "<config home>/evolution/sources/<id>.source") and any .ics file in "<data home>/orvik/calendars".
//
// Linux asks no permission for files: access counts as granted while at least one calendar file
// exists, and as denied while there is none. A file that cannot be read or parsed is skipped and
// the others are still read. Each file is parsed again only when it has changed.
class IcsCalendarSource final : public QObject, public CalendarSource {
    Q_OBJECT

public:
    IcsCalendarSource(QString dataHome, QString configHome, QObject* parent = nullptr);
    ~IcsCalendarSource() override;

    // Over $XDG_DATA_HOME and $XDG_CONFIG_HOME.
    static IcsCalendarSource& shared();

    Authorization authorization() const override;
    void requestFullAccess(std::function<void()> answered) override;
    QList<CalendarEvent> events(const QDateTime& from, const QDateTime& to) override;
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

    Cached& load(const QString& path);
    static QList<CalendarEvent> eventsOf(Cached& cached, const QDateTime& from, const QDateTime& to);
    std::optional<quint32> evolutionColor(const QString& calendarPath) const;
    void watch();

    QString m_dataHome;
    QString m_configHome;
    QHash<QString, Cached> m_cache;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    std::function<void()> m_changed;
};

} // namespace orvik::platform
