#include "platform/linux/calendars/IcsCalendarSource.h"

#include "platform/Background.h"
#include "platform/LogCategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>

#include <algorithm>
#include <utility>

#include <dirent.h>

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

// Whether the folder's entries can be listed, and a file opened for reading, by trying: the
// permission bits alone would miss access lists, and tell what the real user (not the one the
// file system sees) may do.
bool canList(const QFileInfo& folder)
{
    DIR* listing = ::opendir(QFile::encodeName(folder.filePath()).constData());
    if (!listing)
        return false;
    ::closedir(listing);
    return true;
}

bool canRead(const QFileInfo& file)
{
    QFile opened(file.filePath());
    return opened.open(QIODevice::ReadOnly);
}

} // namespace

CalendarSource::Authorization IcsCalendarSource::Survey::authorization() const
{
    return files.isEmpty() && unreadable ? Authorization::denied : Authorization::fullAccess;
}

IcsCalendarSource::Survey IcsCalendarSource::look(const QString& dataHome)
{
    Survey survey;
    // Every folder that exists on the way to the calendars is watched, so calendars that appear
    // later are seen too.
    for (const QString& folder :
         {dataHome, dataHome + QStringLiteral("/evolution"), dataHome + QStringLiteral("/orvik")}) {
        if (QFileInfo(folder).isDir())
            survey.watched.append(folder);
    }
    const QFileInfo evolutionFolder(evolutionCalendars(dataHome));
    if (evolutionFolder.isDir()) {
        survey.watched.append(evolutionFolder.filePath());
        if (!canList(evolutionFolder))
            survey.unreadable = true;
        const QDir evolution(evolutionFolder.filePath());
        for (const QString& id : evolution.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QFileInfo folder(evolution.filePath(id));
            survey.watched.append(folder.filePath());
            const QFileInfo file(folder.filePath() + QStringLiteral("/calendar.ics"));
            if (!canList(folder)) {
                survey.unreadable = true;
            } else if (file.isFile()) {
                survey.watched.append(file.filePath());
                if (canRead(file))
                    survey.files.append(file.filePath());
                else
                    survey.unreadable = true;
            }
        }
    }
    const QFileInfo ownFolder(ownCalendars(dataHome));
    if (ownFolder.isDir()) {
        survey.watched.append(ownFolder.filePath());
        if (!canList(ownFolder))
            survey.unreadable = true;
        const QDir own(ownFolder.filePath());
        for (const QFileInfo& file : own.entryInfoList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name)) {
            survey.watched.append(file.filePath());
            if (canRead(file))
                survey.files.append(file.filePath());
            else
                survey.unreadable = true;
        }
    }
    return survey;
}

IcsCalendarSource::IcsCalendarSource(QString dataHome, QString configHome, QObject* parent)
    : QObject(parent)
    , m_dataHome(std::move(dataHome))
    , m_configHome(std::move(configHome))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    // A change may add or remove calendars or change whether they can be read (a file's mode is
    // announced as a change too): look again, then tell.
    connect(&m_settle, &QTimer::timeout, this, [this] {
        if (m_looking)
            return m_settle.start();
        m_looking = true;
        runInBackground(
            this, [dataHome = m_dataHome] { return look(dataHome); },
            [this](const Survey& survey) {
                m_looking = false;
                take(survey);
                if (m_changed)
                    m_changed();
            });
    });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
}

IcsCalendarSource::~IcsCalendarSource() = default;

IcsCalendarSource& IcsCalendarSource::shared()
{
    static auto* source =
        new IcsCalendarSource(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    return *source;
}

CalendarSource::Authorization IcsCalendarSource::authorization() const
{
    return m_authorization;
}

void IcsCalendarSource::requestFullAccess(std::function<void()> answered)
{
    // Nobody is asked: the answer is what the folders hold.
    runInBackground(
        this, [dataHome = m_dataHome] { return look(dataHome); },
        [this, answered = std::move(answered)](const Survey& survey) {
            take(survey);
            answered();
        });
}

QString IcsCalendarSource::calendarFolder() const
{
    return ownCalendars(m_dataHome);
}

void IcsCalendarSource::makeCalendarFolder(QObject* context, std::function<void(bool)> done)
{
    runInBackground(
        context, [folder = calendarFolder()] { return QDir().mkpath(folder) && QFileInfo(folder).isDir(); },
        std::move(done));
}

void IcsCalendarSource::take(const Survey& survey)
{
    const Authorization authorization = survey.authorization();
    const bool changed = authorization != m_authorization || survey.hasCalendars() != m_hasCalendars;
    const bool wasDetermined = m_authorization != Authorization::notDetermined;
    m_authorization = authorization;
    m_hasCalendars = survey.hasCalendars();
    if (survey.unreadable && isFirstReport(QStringLiteral("unreadable calendar ") + m_dataHome))
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("A calendar in %1 or %2 cannot be read; it is left out.")
                   .arg(evolutionCalendars(m_dataHome), ownCalendars(m_dataHome));
    QStringList missing;
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    for (const QString& path : survey.watched) {
        if (!watched.contains(path))
            missing.append(path);
    }
    if (!missing.isEmpty())
        m_watcher.addPaths(missing);
    // A load that finds another state tells as a change would; the first look is the answer to
    // the access request.
    if (changed && wasDetermined && m_changed)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_changed)
                    m_changed();
            },
            Qt::QueuedConnection);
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
            result.survey = look(dataHome);
            result.events = read(cache, result.survey, dataHome, configHome, from, to);
            result.cache = std::move(cache);
            return result;
        },
        [this, request = std::move(request)](Loaded result) {
            m_loading = false;
            m_cache = std::move(result.cache);
            take(result.survey);
            if (request.context)
                request.loaded(std::move(result.events));
            startLoad();
        });
}

QList<CalendarEvent> IcsCalendarSource::read(Cache& cache, Survey& survey, const QString& dataHome,
                                             const QString& configHome, const QDateTime& from,
                                             const QDateTime& to)
{
    QList<CalendarEvent> events;
    const QStringList files = survey.files;
    for (const QString& path : files) {
        Cached& cached = load(cache, path, dataHome, configHome);
        if (cached.calendar) {
            events += eventsOf(cached, from, to);
        } else if (cached.size < 0) {
            // Listed as readable, yet it would not open.
            survey.files.removeOne(path);
            survey.unreadable = true;
        }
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
    if (!info.isFile() || info.size() > IcsCalendar::maximumFileBytes)
        return cached;
    if (!file.open(QIODevice::ReadOnly)) {
        // Not kept: a change of the file's mode alone leaves its time and size as they were.
        cached.size = -1;
        return cached;
    }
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

} // namespace orvik::platform
