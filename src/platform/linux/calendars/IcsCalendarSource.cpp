#include "platform/linux/calendars/IcsCalendarSource.h"

#include "platform/Background.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>

#include <algorithm>
#include <utility>

namespace orvik::platform {
namespace {

// Editors save by writing a new file and renaming it; wait for the burst of changes to end.
constexpr int settleMs = 300;

QString evolutionCalendars(const QString& dataHome)
{
    return dataHome + QStringLiteral("/evolution/calendar");
}

QString ownCalendars(const QString& dataHome)
{
    return dataHome + QStringLiteral("/orvik/calendars");
}

QStringList calendarFilesIn(const QString& dataHome)
{
    QStringList files;
    const QDir evolution(evolutionCalendars(dataHome));
    for (const QString& id : evolution.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QFileInfo file(evolution.filePath(id) + QStringLiteral("/calendar.ics"));
        if (file.isFile())
            files.append(file.filePath());
    }
    const QDir own(ownCalendars(dataHome));
    for (const QFileInfo& file :
         own.entryInfoList({QStringLiteral("*.ics")}, QDir::Files | QDir::Readable, QDir::Name)) {
        files.append(file.filePath());
    }
    return files;
}

} // namespace

IcsCalendarSource::IcsCalendarSource(QString dataHome, QString configHome, QObject* parent)
    : QObject(parent)
    , m_dataHome(std::move(dataHome))
    , m_configHome(std::move(configHome))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        watch();
        if (m_changed)
            m_changed();
    });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
    watch();
}

IcsCalendarSource::~IcsCalendarSource() = default;

IcsCalendarSource& IcsCalendarSource::shared()
{
    static auto* source =
        new IcsCalendarSource(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    return *source;
}

QStringList IcsCalendarSource::calendarFiles() const
{
    return calendarFilesIn(m_dataHome);
}

CalendarSource::Authorization IcsCalendarSource::authorization() const
{
    return calendarFiles().isEmpty() ? Authorization::denied : Authorization::fullAccess;
}

void IcsCalendarSource::requestFullAccess(std::function<void()> answered)
{
    // Nobody is asked: the answer is the files there are.
    QMetaObject::invokeMethod(
        this, [answered = std::move(answered)] { answered(); }, Qt::QueuedConnection);
}

void IcsCalendarSource::loadEvents(const QDateTime& from, const QDateTime& to, QObject* context,
                                   EventsLoaded loaded)
{
    Request request{from, to, context, std::move(loaded)};
    const auto sameAsker =
        std::find_if(m_waiting.begin(), m_waiting.end(),
                     [context](const Request& waiting) { return waiting.context == context; });
    if (sameAsker != m_waiting.end())
        *sameAsker = std::move(request);
    else
        m_waiting.push_back(std::move(request));
    startLoad();
}

void IcsCalendarSource::startLoad()
{
    while (!m_waiting.empty() && !m_waiting.front().context)
        m_waiting.pop_front();
    if (m_loading || m_waiting.empty())
        return;
    m_loading = true;
    Request request = std::move(m_waiting.front());
    m_waiting.pop_front();
    const QDateTime from = request.from;
    const QDateTime to = request.to;
    // The worker has the parsed files to itself until it hands them back: libical's components
    // keep their iteration state inside, so two threads may not read one at the same time.
    runInBackground(
        this,
        [cache = std::exchange(m_cache, {}), dataHome = m_dataHome, configHome = m_configHome, from,
         to]() mutable {
            Loaded result;
            result.events = read(cache, dataHome, configHome, from, to);
            result.cache = std::move(cache);
            return result;
        },
        [this, request = std::move(request)](Loaded result) {
            m_loading = false;
            m_cache = std::move(result.cache);
            if (request.context)
                request.loaded(std::move(result.events));
            startLoad();
        });
}

QList<CalendarEvent> IcsCalendarSource::read(Cache& cache, const QString& dataHome, const QString& configHome,
                                             const QDateTime& from, const QDateTime& to)
{
    QList<CalendarEvent> events;
    const QStringList files = calendarFilesIn(dataHome);
    for (const QString& path : files) {
        Cached& cached = load(cache, path, dataHome, configHome);
        if (cached.calendar)
            events += eventsOf(cached, from, to);
    }
    // Forget the files that are gone.
    for (auto it = cache.begin(); it != cache.end();) {
        if (files.contains(it.key()))
            ++it;
        else
            it = cache.erase(it);
    }
    return events;
}

QList<CalendarEvent> IcsCalendarSource::eventsOf(Cached& cached, const QDateTime& from, const QDateTime& to)
{
    // Expanding long recurring series is costly (thousands of steps each), and the window moves
    // by a minute at a time: expand a day more on each side and filter that until it runs out.
    if (!cached.expandedFrom.isValid() || from < cached.expandedFrom || to > cached.expandedTo) {
        cached.expandedFrom = from.addDays(-1);
        cached.expandedTo = to.addDays(1);
        cached.expanded = cached.calendar->events(cached.expandedFrom, cached.expandedTo, cached.sourceColor);
    }
    QList<CalendarEvent> events;
    for (const CalendarEvent& event : std::as_const(cached.expanded)) {
        const bool hasLength = event.end > event.start;
        if (event.start > to || event.end < from || (hasLength && event.end == from))
            continue;
        events.append(event);
    }
    return events;
}

IcsCalendarSource::Cached& IcsCalendarSource::load(Cache& cache, const QString& path, const QString& dataHome,
                                                   const QString& configHome)
{
    const QFileInfo info(path);
    Cached& cached = cache[path];
    if (cached.size == info.size() && cached.modified == info.lastModified())
        return cached;
    cached = Cached{};
    cached.modified = info.lastModified();
    cached.size = info.size();
    cached.sourceColor = evolutionColor(path, dataHome, configHome);
    QFile file(path);
    if (!info.isFile() || info.size() > IcsCalendar::maximumFileBytes || !file.open(QIODevice::ReadOnly))
        return cached;
    cached.calendar = IcsCalendar::parse(file.read(IcsCalendar::maximumFileBytes + 1));
    return cached;
}

std::optional<quint32> IcsCalendarSource::evolutionColor(const QString& calendarPath, const QString& dataHome,
                                                         const QString& configHome)
{
    const QFileInfo calendar(calendarPath);
    if (calendar.fileName() != QLatin1String("calendar.ics") ||
        calendar.dir().path() == QDir(ownCalendars(dataHome)).path())
        return std::nullopt;
    QFile source(configHome + QStringLiteral("/evolution/sources/") + calendar.dir().dirName() +
                 QStringLiteral(".source"));
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    bool inCalendar = false;
    while (!source.atEnd()) {
        const QString line = QString::fromUtf8(source.readLine(4096)).trimmed();
        if (line.startsWith(u'[')) {
            inCalendar = line == QLatin1String("[Calendar]");
            continue;
        }
        if (inCalendar && line.startsWith(QLatin1String("Color=")))
            return parseCalendarColor(line.mid(6));
    }
    return std::nullopt;
}

void IcsCalendarSource::watch()
{
    // Watch every folder that exists on the way to the calendars, so calendars that appear later
    // are seen too.
    QStringList paths;
    for (const QString& folder :
         {m_dataHome, m_dataHome + QStringLiteral("/evolution"), evolutionCalendars(m_dataHome),
          m_dataHome + QStringLiteral("/orvik"), ownCalendars(m_dataHome)}) {
        if (QFileInfo(folder).isDir())
            paths.append(folder);
    }
    const QDir evolution(evolutionCalendars(m_dataHome));
    for (const QString& id : evolution.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        paths.append(evolution.filePath(id));
    paths += calendarFiles();
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    QStringList missing;
    for (const QString& path : paths) {
        if (!watched.contains(path))
            missing.append(path);
    }
    if (!missing.isEmpty())
        m_watcher.addPaths(missing);
}

} // namespace orvik::platform
