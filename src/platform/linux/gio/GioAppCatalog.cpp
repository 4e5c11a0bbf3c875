#include "platform/linux/gio/GioAppCatalog.h"

#include "platform/Background.h"
#include "platform/Clock.h"
#include "platform/folders/FileWork.h"
#include "platform/folders/FolderChanges.h"
#include "platform/OutsideText.h"
#include "platform/linux/gio/GLibIncludes.h"
#include "platform/linux/gio/LauncherPrograms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik::platform {

struct GioAppCatalog::Record {
    AppEntry entry;
    GObjectPtr<GDesktopAppInfo> info;
};

struct GioAppCatalog::Index {
    QList<std::shared_ptr<Record>> sorted;
    Records byId;
    Records byPath;
    int parsed = 0;
};

// One reading of the folders: the index, handed over when ready (or waited for), then the
// folders it watched.
struct GioAppCatalog::Build {
    std::mutex mutex;
    std::condition_variable finished;
    std::shared_ptr<const Index> index; // set once, under the mutex
    bool adopted = false;               // GUI thread only
    bool waitedInVain = false;          // GUI thread only: later questions do not wait again
    // What is watched so far, under the mutex: the kernel reports a change of a folder as soon as
    // it is watched, before the build is over.
    QList<FolderWatch::Added> applicationWatches;
    QList<FolderWatch::Added> iconWatches;

    void note(QList<FolderWatch::Added>& watches, const FolderWatch::Added& added)
    {
        const std::lock_guard lock(mutex);
        watches.append(added);
    }
};

struct GioAppCatalog::DefaultLookup {
    struct Answer {
        QString desktopId;
        QString path;
    };
    std::shared_future<Answer> answer;
    // A question waited for it already, in vain: the next ones do not wait again.
    bool waitedInVain = false;
};

namespace {

// Subfolders of an applications folder deeper than this are not read.
constexpr int kMaxFolderDepth = 6;
// How long a question about default apps may wait for GIO's answer on its worker.
constexpr int kDefaultLookupMs = 1500;

QString takeString(char* text) {
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

std::shared_ptr<GioAppCatalog::Record> makeRecord(GDesktopAppInfo* info, const QString& path,
                                                  const QString& desktopId)
{
    auto record = std::make_shared<GioAppCatalog::Record>();
    record->info.reset(info);
    AppEntry& entry = record->entry;
    entry.path = path;
    entry.desktopId = desktopId;
    entry.name = boundedText(g_app_info_get_name(G_APP_INFO(info)));
    entry.iconName = takeString(g_desktop_app_info_get_string(info, "Icon"));
    entry.startupWMClass = QString::fromUtf8(g_desktop_app_info_get_startup_wm_class(info));
    entry.tryExec = takeString(g_desktop_app_info_get_string(info, "TryExec"));
    entry.noDisplay = g_desktop_app_info_get_nodisplay(info);
    if (const char* commandLine = g_app_info_get_commandline(G_APP_INFO(info))) {
        gchar** argv = nullptr;
        if (g_shell_parse_argv(commandLine, nullptr, &argv, nullptr)) {
            for (gchar** arg = argv; *arg; ++arg)
                entry.execArguments.append(QString::fromUtf8(*arg));
            g_strfreev(argv);
        }
    }
    return record;
}

// The text of `path` when it is a regular file of a sane size (read only when `withText`, empty
// otherwise); none when it is no such file. It is opened without waiting, so a named pipe (which
// would wait for a writer for ever) answers at once and is passed over.
std::optional<QByteArray> regularFile(const QByteArray& path, bool withText) {
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    std::optional<QByteArray> text;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size <= LauncherFile::largestBytes) {
        text.emplace();
        QFile file;
        if (withText && file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            *text = file.read(LauncherFile::largestBytes);
    }
    ::close(fd);
    return text;
}

// GIO's reading of one regular file; null when it is no application entry (or none at all), or
// when GIO would look for its program on a mount that may stop answering.
GDesktopAppInfo* readDesktopFile(const QString& path, const LauncherPrograms& programs, int& parsed) {
    const QByteArray local = QFile::encodeName(path);
    const std::optional<QByteArray> text = regularFile(local, programs.mayReachStallingMount());
    if (!text)
        return nullptr;
    ++parsed;
    if (programs.reachStallingMount(*text))
        return nullptr;
    return g_desktop_app_info_new_from_filename(local.constData());
}

// What an entry of a folder is. A link that leads onto a mount that may stop answering, and the
// point of such a mount, are not looked at.
enum class EntryType { other, folder, file, stalling };

EntryType typeOf(const QByteArray& folder, const dirent* entry, const MountTable& mounts) {
    switch (entry->d_type) {
    case DT_DIR:
        return EntryType::folder;
    case DT_REG:
        return EntryType::file;
    case DT_LNK:
    case DT_UNKNOWN: {
        const QByteArray path = folder + '/' + entry->d_name;
        if (mounts.leadsOntoStallingMountNative(path))
            return EntryType::stalling;
        struct stat status {};
        if (::stat(path.constData(), &status) != 0)
            return EntryType::other;
        if (S_ISDIR(status.st_mode))
            return EntryType::folder;
        return S_ISREG(status.st_mode) ? EntryType::file : EntryType::other;
    }
    default:
        return EntryType::other;
    }
}

// The names in `folder`, with what they are; empty when it can't be read, or when it lies on a
// mount that may stop answering.
QList<std::pair<QString, EntryType>> listFolder(const QString& folder, const MountTable& mounts) {
    QList<std::pair<QString, EntryType>> entries;
    QSet<QByteArray> points;
    if (mounts.anyMayStall()) {
        const MountTable::Walk way = mounts.walk(folder);
        if (way.stallingMount)
            return entries;
        points = mounts.stallingMountsIn(way.resolved);
    }
    const QByteArray native = QFile::encodeName(folder);
    DIR* dir = ::opendir(native.constData());
    if (!dir)
        return entries;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.' &&
            (entry->d_name[1] == '\0' || (entry->d_name[1] == '.' && entry->d_name[2] == '\0')))
            continue;
        const EntryType type =
            points.contains(QByteArray(entry->d_name)) ? EntryType::stalling : typeOf(native, entry, mounts);
        entries.append({QFile::decodeName(entry->d_name), type});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end());
    return entries;
}

// What a reading of the applications folders looks at mounts with.
struct Judges {
    MountTable mounts;
    LauncherPrograms programs;
};

// Reads one applications folder (and its subfolders, whose names join the desktop id with
// "-"). An id already seen in a more important folder is passed over: that file wins, and when
// it is hidden or no application the id is not installed at all. Each folder is watched before
// it is read, so that a change made while it is read is reported after it. A folder or launcher
// that leads onto a mount that may stop answering is left out (a launcher still takes its id):
// such a launcher is read through FileWork when it is asked for.
void readApplications(const QString& folder, const QString& prefix, int depth, QSet<QString>& seen,
                      GioAppCatalog::Index& index, const FolderWatch::Registrar& registrar,
                      GioAppCatalog::Build& build, const Judges& judges)
{
    if (judges.mounts.leadsOntoStallingMount(folder))
        return;
    build.note(build.applicationWatches, registrar.add(folder));
    for (const auto& [name, type] : listFolder(folder, judges.mounts)) {
        const QString path = folder + QLatin1Char('/') + name;
        if (type == EntryType::folder) {
            if (depth < kMaxFolderDepth)
                readApplications(path, prefix + name + QLatin1Char('-'), depth + 1, seen, index, registrar,
                                 build, judges);
            continue;
        }
        if ((type != EntryType::file && type != EntryType::stalling) ||
            !name.endsWith(QLatin1String(".desktop")))
            continue;
        const QString id = prefix + name;
        if (seen.contains(id))
            continue;
        if (type == EntryType::stalling) {
            seen.insert(id);
            continue;
        }
        const QByteArray local = QFile::encodeName(path);
        const std::optional<QByteArray> text = regularFile(local, judges.programs.mayReachStallingMount());
        if (!text)
            continue; // no file at all, so it hides nothing either
        seen.insert(id);
        ++index.parsed;
        if (judges.programs.reachStallingMount(*text))
            continue;
        GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(local.constData());
        if (!info)
            continue;
        if (g_desktop_app_info_get_is_hidden(info)) {
            g_object_unref(info);
            continue;
        }
        auto record = makeRecord(info, QDir::cleanPath(path), id);
        index.byId.insert(id, record);
        index.byPath.insert(record->entry.path, record);
        index.sorted.append(std::move(record));
    }
}

// Where a theme's application icons lie: the theme itself (its index and cache), each of its
// folders (a size or a context) and the "apps" folder below each; none that leads onto a mount
// that may stop answering.
QStringList iconFolders(const QStringList& dataFolders, const MountTable& mounts) {
    QStringList folders;
    for (const QString& data : dataFolders) {
        const QString icons = data + QStringLiteral("/icons");
        for (const QString& top : {icons, data + QStringLiteral("/pixmaps")}) {
            if (!mounts.leadsOntoStallingMount(top))
                folders.append(top);
        }
        for (const auto& [theme, themeType] : listFolder(icons, mounts)) {
            if (themeType != EntryType::folder)
                continue;
            const QString themeFolder = icons + QLatin1Char('/') + theme;
            folders.append(themeFolder);
            for (const auto& [child, childType] : listFolder(themeFolder, mounts)) {
                if (childType != EntryType::folder)
                    continue;
                const QString childFolder = themeFolder + QLatin1Char('/') + child;
                folders.append(childFolder);
                const QString apps = childFolder + QStringLiteral("/apps");
                if (!mounts.leadsOntoStallingMount(apps) && QFileInfo(apps).isDir())
                    folders.append(apps);
            }
        }
    }
    return folders;
}

QStringList dataFolders() {
    QStringList folders{QDir::cleanPath(QFile::decodeName(g_get_user_data_dir()))};
    for (const gchar* const* dir = g_get_system_data_dirs(); dir && *dir; ++dir) {
        const QString folder = QDir::cleanPath(QFile::decodeName(*dir));
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

QString cleanAbsolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool liesIn(const QString& cleanPath, const QStringList& folders) {
    return std::any_of(folders.begin(), folders.end(), [&](const QString& folder) {
        return cleanPath.startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
    });
}

void insertWatched(QSet<QString>& folders, const QList<FolderWatch::Added>& watches)
{
    for (const FolderWatch::Added& added : watches) {
        if (!added.watched.isEmpty())
            folders.insert(added.watched);
    }
}

GDesktopAppInfo* newReference(const GioAppCatalog::Record* record) {
    return record ? G_DESKTOP_APP_INFO(g_object_ref(record->info.get())) : nullptr;
}

} // namespace

// Launchers outside the index, read on request.
struct GioAppCatalog::OutsideRead {
    Records records;
    int parsed = 0;
    // Those that lead onto a mount that may stop answering, to be read through FileWork.
    QStringList elsewhere;

    void take(const QString& path, GDesktopAppInfo* info, const QStringList& folders)
    {
        std::shared_ptr<Record> record;
        if (info) {
            QString id = desktopIdForPath(path, folders);
            if (id.isEmpty())
                id = QFileInfo(path).fileName();
            record = makeRecord(info, path, id);
        }
        records.insert(path, record);
    }
};

GioAppCatalog::GioAppCatalog(QObject* parent)
    : GioAppCatalog(Clock::system(), parent) {}

GioAppCatalog::GioAppCatalog(Clock& clock, QObject* parent)
    : AppCatalog(parent)
    , m_changes(std::make_unique<FolderChanges>(
          clock, [this](const QSet<QString>& folders) { foldersChanged(folders); })) {
    startBuild();
}

GioAppCatalog::~GioAppCatalog() = default;

void GioAppCatalog::startBuild() {
    m_rebuildWanted = false;
    auto build = std::make_shared<Build>();
    m_build = build;
    const QStringList folders = applicationFolders();
    const QStringList data = dataFolders();
    const FolderWatch::Registrar registrar = m_changes->registrar();
    QPointer<GioAppCatalog> guard(this);
    startWorker([build, folders, data, registrar, guard]() mutable {
        auto index = std::make_shared<Index>();
        QSet<QString> seen;
        const MountTable mounts = MountTable::current();
        const Judges judges{mounts, LauncherPrograms(mounts)};
        for (const QString& folder : folders)
            readApplications(folder, QString(), 0, seen, *index, registrar, *build, judges);
        std::sort(index->sorted.begin(), index->sorted.end(),
                  [](const auto& a, const auto& b) { return a->entry.desktopId < b->entry.desktopId; });
        {
            const std::lock_guard lock(build->mutex);
            build->index = std::move(index);
        }
        build->finished.notify_all();
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return;
        QMetaObject::invokeMethod(
            application,
            [guard, build] {
                if (guard)
                    guard->adopt(build);
            },
            Qt::QueuedConnection);

        // Then the icons' folders, which on a stalled mount may take for ever; the index is in use
        // by then.
        for (const QString& folder : iconFolders(data, judges.mounts))
            build->note(build->iconWatches, registrar.add(folder));
        QMetaObject::invokeMethod(
            application,
            [guard = std::move(guard), build] {
                if (guard)
                    guard->watch(build);
            },
            Qt::QueuedConnection);
    });
}

void GioAppCatalog::adopt(const std::shared_ptr<Build>& build) {
    if (build != m_build || build->adopted)
        return;
    std::shared_ptr<const Index> index;
    {
        const std::lock_guard lock(build->mutex);
        index = build->index;
    }
    if (!index)
        return;
    build->adopted = true;
    m_index = index;
    m_parsedFileCount += index->parsed;
    // What an earlier question read outside the index stays known unless it is installed now.
    m_outside.removeIf([&](const auto& outside) { return index->byPath.contains(outside.key()); });
    m_defaults.clear();
    // Launches that waited for the index.
    const QStringList waiting = m_waitingForInfo.keys();
    for (const QString& path : waiting) {
        if (const auto record = index->byPath.value(path)) {
            for (auto& done : m_waitingForInfo.take(path))
                done(newReference(record.get()));
        } else {
            readOutside(path);
        }
    }
    emit changed();
}

void GioAppCatalog::watch(const std::shared_ptr<Build>& build) {
    if (build != m_build)
        return;
    m_applicationWatches.clear();
    m_iconWatches.clear();
    FolderWatch::Watches kept;
    {
        const std::lock_guard lock(build->mutex);
        for (const FolderWatch::Added& added : std::as_const(build->applicationWatches))
            kept.add(added);
        for (const FolderWatch::Added& added : std::as_const(build->iconWatches))
            kept.add(added);
        insertWatched(m_applicationWatches, build->applicationWatches);
        insertWatched(m_iconWatches, build->iconWatches);
    }
    m_changes->keepOnly(kept.folders);
    m_build.reset();
    if (m_rebuildWanted)
        startBuild();
}

void GioAppCatalog::reload() {
    if (m_build)
        m_rebuildWanted = true;
    else
        startBuild();
}

void GioAppCatalog::foldersChanged(const QSet<QString>& folders) {
    // A build hands over what it watches once it is over; what it has watched so far counts
    // already, as the index it reads may have missed the change.
    QSet<QString> applicationWatches = m_applicationWatches;
    QSet<QString> iconWatches = m_iconWatches;
    if (m_build) {
        const std::lock_guard lock(m_build->mutex);
        insertWatched(applicationWatches, m_build->applicationWatches);
        insertWatched(iconWatches, m_build->iconWatches);
    }
    const bool everything = folders.contains(QString());
    bool applications = everything;
    bool icons = everything;
    for (const QString& folder : folders) {
        applications = applications || applicationWatches.contains(folder);
        icons = icons || iconWatches.contains(folder);
    }
    if (applications)
        reload();
    if (icons)
        emit iconsChanged();
}

QStringList GioAppCatalog::watchedFolders() const {
    return m_changes->watched();
}

GDesktopAppInfo* GioAppCatalog::appInfoFromText(const QByteArray& text)
{
    if (text.isEmpty())
        return nullptr;
    if (LauncherPrograms(MountTable::current()).reachStallingMount(text))
        return nullptr;
    GKeyFile* keys = g_key_file_new();
    GDesktopAppInfo* info = nullptr;
    if (g_key_file_load_from_data(keys, text.constData(), gsize(text.size()), G_KEY_FILE_NONE, nullptr))
        info = g_desktop_app_info_new_from_keyfile(keys);
    g_key_file_unref(keys);
    return info;
}

bool GioAppCatalog::waitForIndex(int timeoutMs) {
    if (m_index)
        return true;
    if (!m_build)
        startBuild();
    const std::shared_ptr<Build> build = m_build;
    {
        std::unique_lock lock(build->mutex);
        const int wait = build->waitedInVain ? 0 : std::max(timeoutMs, 0);
        build->finished.wait_for(lock, std::chrono::milliseconds(wait), [&] { return build->index != nullptr; });
    }
    adopt(build);
    build->waitedInVain = m_index == nullptr;
    return m_index != nullptr;
}

const GioAppCatalog::Record* GioAppCatalog::knownRecord(const QString& cleanPath) const {
    if (m_index) {
        if (const auto record = m_index->byPath.value(cleanPath))
            return record.get();
    }
    return m_outside.value(cleanPath).get();
}

QList<AppEntry> GioAppCatalog::applications() {
    QList<AppEntry> entries;
    if (!m_index)
        return entries;
    entries.reserve(m_index->sorted.size());
    for (const auto& record : std::as_const(m_index->sorted))
        entries.append(record->entry);
    return entries;
}

std::optional<AppEntry> GioAppCatalog::entryForDesktopId(const QString& desktopId) {
    if (!m_index)
        return std::nullopt;
    const auto record = m_index->byId.value(desktopId);
    if (!record)
        return std::nullopt;
    return record->entry;
}

std::optional<AppEntry> GioAppCatalog::entryForPath(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    const QString clean = cleanAbsolute(path);
    if (const Record* record = knownRecord(clean))
        return record->entry;
    if (m_outside.contains(clean))
        return std::nullopt; // read already: no application
    // A file in an applications folder is most likely in the index on its way.
    if (m_index || !liesIn(clean, applicationFolders()))
        readOutside(clean);
    return std::nullopt;
}

bool GioAppCatalog::isReading(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString clean = cleanAbsolute(path);
    return !knownRecord(clean) && !m_outside.contains(clean);
}

GDesktopAppInfo* GioAppCatalog::appInfoForPath(const QString& path) {
    if (path.isEmpty())
        return nullptr;
    return newReference(knownRecord(cleanAbsolute(path)));
}

void GioAppCatalog::readAppInfo(const QString& path, std::function<void(GDesktopAppInfo*)> done) {
    const QString clean = path.isEmpty() ? QString() : cleanAbsolute(path);
    if (clean.isEmpty() || knownRecord(clean) || m_outside.contains(clean)) {
        QTimer::singleShot(0, this, [this, clean, done = std::move(done)] {
            done(clean.isEmpty() ? nullptr : newReference(knownRecord(clean)));
        });
        return;
    }
    m_waitingForInfo[clean].append(std::move(done));
    if (m_index || !liesIn(clean, applicationFolders()))
        readOutside(clean);
}

void GioAppCatalog::readOutside(const QString& cleanPath) {
    if (m_outsideReading.contains(cleanPath))
        return;
    m_outsideWanted.insert(cleanPath);
    if (m_outsideScheduled)
        return;
    // Whatever a paint asks for in one pass is read in one go.
    m_outsideScheduled = true;
    QTimer::singleShot(0, this, &GioAppCatalog::startOutsideReads);
}

void GioAppCatalog::startOutsideReads() {
    m_outsideScheduled = false;
    const QSet<QString> paths = std::exchange(m_outsideWanted, {});
    if (paths.isEmpty())
        return;
    m_outsideReading.unite(paths);
    const QStringList folders = applicationFolders();
    QStringList installed;
    QStringList elsewhere;
    for (const QString& path : paths)
        (liesIn(path, folders) ? installed : elsewhere).append(path);
    // A launcher in an applications folder is read from its file, as the index reads them, on a
    // worker of its own, unless it leads onto a mount that may stop answering.
    if (!installed.isEmpty()) {
        runInBackground(
            this,
            [installed, folders] {
                OutsideRead read;
                const MountTable mounts = MountTable::current();
                const LauncherPrograms programs(mounts);
                for (const QString& path : installed) {
                    if (mounts.leadsOntoStallingMount(path))
                        read.elsewhere.append(path);
                    else
                        read.take(path, readDesktopFile(path, programs, read.parsed), folders);
                }
                return read;
            },
            [this](const OutsideRead& read) {
                takeOutside(read.records, read.parsed);
                readThroughFileWork(read.elsewhere);
            });
    }
    readThroughFileWork(elsewhere);
}

void GioAppCatalog::readThroughFileWork(const QStringList& paths) {
    // Any other may be a file of a mount that stops answering, which only that mount's file worker
    // may look at: it is read through FileWork and parsed from its text.
    if (paths.isEmpty())
        return;
    const QStringList folders = applicationFolders();
    FileWork::shared().readLaunchers(
        paths, folders, this, [this, folders](const QHash<QString, LauncherFile>& launchers) {
            runInBackground(
                this,
                [launchers, folders] {
                    OutsideRead read;
                    for (auto it = launchers.cbegin(); it != launchers.cend(); ++it) {
                        read.parsed += it->text.isEmpty() ? 0 : 1;
                        read.take(it.key(), appInfoFromText(it->text), folders);
                    }
                    return read;
                },
                [this](const OutsideRead& read) { takeOutside(read.records, read.parsed); });
        });
}

void GioAppCatalog::takeOutside(const Records& records, int parsed) {
    m_parsedFileCount += parsed;
    bool found = false;
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        m_outsideReading.remove(it.key());
        m_outside.insert(it.key(), it.value());
        found = found || it.value();
        for (auto& done : m_waitingForInfo.take(it.key()))
            done(newReference(it.value().get()));
    }
    if (found)
        emit changed();
}

QString GioAppCatalog::defaultAppPathForMimeType(const QString& mimeType) {
    if (mimeType.isEmpty())
        return {};
    if (const auto known = m_defaults.constFind(mimeType); known != m_defaults.cend())
        return *known;
    std::shared_ptr<DefaultLookup> lookup = m_defaultLookups.value(mimeType);
    if (!lookup) {
        // GIO reads the chosen app's file to answer, which must not hold the GUI thread.
        auto promise = std::make_shared<std::promise<DefaultLookup::Answer>>();
        lookup = std::make_shared<DefaultLookup>();
        lookup->answer = promise->get_future().share();
        m_defaultLookups.insert(mimeType, lookup);
        startWorker([promise, type = mimeType.toUtf8()] {
            DefaultLookup::Answer answer;
            GObjectPtr<GAppInfo> info(g_app_info_get_default_for_type(type.constData(), FALSE));
            if (info && G_IS_DESKTOP_APP_INFO(info.get())) {
                answer.desktopId = QString::fromUtf8(g_app_info_get_id(info.get()));
                answer.path = QDir::cleanPath(
                    QFile::decodeName(g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info.get()))));
            }
            promise->set_value(answer);
        });
    }
    const auto wait = std::chrono::milliseconds(lookup->waitedInVain ? 0 : kDefaultLookupMs);
    if (lookup->answer.wait_for(wait) != std::future_status::ready) {
        lookup->waitedInVain = true;
        return {};
    }
    const DefaultLookup::Answer answer = lookup->answer.get();
    m_defaultLookups.remove(mimeType);
    // The catalog's own path for that id, so it matches the app path elsewhere.
    QString path = answer.path;
    if (const auto entry = entryForDesktopId(answer.desktopId))
        path = entry->path;
    m_defaults.insert(mimeType, path);
    return path;
}

QStringList GioAppCatalog::applicationFolders() {
    QStringList folders;
    for (const QString& data : dataFolders())
        folders.append(data + QStringLiteral("/applications"));
    return folders;
}

} // namespace orvik::platform
