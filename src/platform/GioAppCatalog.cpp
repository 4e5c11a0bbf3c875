#include "platform/GioAppCatalog.h"

#include "platform/GLibIncludes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace orvik::platform {

struct GioAppCatalog::Record {
    AppEntry entry;
    GObjectPtr<GDesktopAppInfo> info;
};

namespace {

QString takeString(char* text) {
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

std::shared_ptr<GioAppCatalog::Record> makeRecord(GDesktopAppInfo* info, const QString& desktopId) {
    auto record = std::make_shared<GioAppCatalog::Record>();
    record->info.reset(info);
    AppEntry& entry = record->entry;
    entry.path = QDir::cleanPath(QFile::decodeName(g_desktop_app_info_get_filename(info)));
    entry.desktopId = desktopId;
    entry.name = QString::fromUtf8(g_app_info_get_name(G_APP_INFO(info)));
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

} // namespace

GioAppCatalog::GioAppCatalog(QObject* parent)
    : AppCatalog(parent) {
    // GIO watches the applications folders and says when they change; the monitor delivers
    // through the default main context, which Qt's event loop runs.
    GAppInfoMonitor* monitor = g_app_info_monitor_get();
    m_monitor = monitor;
    m_monitorHandler =
        g_signal_connect(monitor, "changed", G_CALLBACK(&GioAppCatalog::onMonitorChanged), this);
}

GioAppCatalog::~GioAppCatalog() {
    if (m_monitor) {
        g_signal_handler_disconnect(m_monitor, m_monitorHandler);
        g_object_unref(m_monitor);
    }
}

void GioAppCatalog::onMonitorChanged(void*, void* self) {
    auto* catalog = static_cast<GioAppCatalog*>(self);
    catalog->reload();
    emit catalog->changed();
}

void GioAppCatalog::reload() {
    m_sorted.clear();
    m_byId.clear();
    m_byPath.clear();
    m_outside.clear();
    m_indexed = false;
}

void GioAppCatalog::ensureIndex() {
    if (m_indexed)
        return;
    m_indexed = true;
    GList* all = g_app_info_get_all();
    for (GList* item = all; item; item = item->next) {
        auto* appInfo = static_cast<GAppInfo*>(item->data);
        if (!G_IS_DESKTOP_APP_INFO(appInfo)) {
            g_object_unref(appInfo);
            continue;
        }
        ++m_parsedFileCount;
        auto* info = G_DESKTOP_APP_INFO(appInfo);
        const QString id = QString::fromUtf8(g_app_info_get_id(appInfo));
        auto record = makeRecord(info, id);
        if (id.isEmpty() || m_byId.contains(id))
            continue;
        m_byId.insert(id, record);
        m_byPath.insert(record->entry.path, record);
        m_sorted.append(record);
    }
    g_list_free(all);
    std::sort(m_sorted.begin(), m_sorted.end(),
              [](const auto& a, const auto& b) { return a->entry.desktopId < b->entry.desktopId; });
}

QList<AppEntry> GioAppCatalog::applications() {
    ensureIndex();
    QList<AppEntry> entries;
    entries.reserve(m_sorted.size());
    for (const auto& record : std::as_const(m_sorted))
        entries.append(record->entry);
    return entries;
}

std::optional<AppEntry> GioAppCatalog::entryForDesktopId(const QString& desktopId) {
    if (!m_indexed) {
        // One id is looked up alone until something needs the whole index: reading every
        // .desktop file makes GIO's file system for the absolute icon paths some of them name,
        // which on a fresh session waits for the VFS daemon to start, and the first start's
        // items need only the few apps they pin. GIO resolves an id through the same folders
        // in the same order, and leaves out hidden entries, as the index does.
        const QByteArray id = desktopId.toUtf8();
        GDesktopAppInfo* info = id.isEmpty() ? nullptr : g_desktop_app_info_new(id.constData());
        if (!info)
            return std::nullopt;
        return makeRecord(info, desktopId)->entry;
    }
    const auto record = m_byId.value(desktopId);
    if (!record)
        return std::nullopt;
    return record->entry;
}

const GioAppCatalog::Record* GioAppCatalog::recordForPath(const QString& path) {
    if (path.isEmpty())
        return nullptr;
    ensureIndex();
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (const auto record = m_byPath.value(clean))
        return record.get();
    const auto outside = m_outside.constFind(clean);
    if (outside != m_outside.constEnd())
        return outside->get();

    std::shared_ptr<Record> record;
    const QByteArray local = QFile::encodeName(clean);
    // Only regular files are read: opening a named pipe (an unpacked archive can hold one by
    // any name) would wait for a writer forever.
    GDesktopAppInfo* info =
        QFileInfo(clean).isFile() ? g_desktop_app_info_new_from_filename(local.constData()) : nullptr;
    if (info) {
        ++m_parsedFileCount;
        QString id = desktopIdForPath(clean, applicationFolders());
        if (id.isEmpty())
            id = QFileInfo(clean).fileName();
        record = makeRecord(info, id);
    }
    m_outside.insert(clean, record);
    return record.get();
}

std::optional<AppEntry> GioAppCatalog::entryForPath(const QString& path) {
    const Record* record = recordForPath(path);
    if (!record)
        return std::nullopt;
    return record->entry;
}

GDesktopAppInfo* GioAppCatalog::appInfoForPath(const QString& path) {
    const Record* record = recordForPath(path);
    if (!record)
        return nullptr;
    return G_DESKTOP_APP_INFO(g_object_ref(record->info.get()));
}

QString GioAppCatalog::defaultAppPathForMimeType(const QString& mimeType) {
    if (mimeType.isEmpty())
        return {};
    const QByteArray type = mimeType.toUtf8();
    GObjectPtr<GAppInfo> info(g_app_info_get_default_for_type(type.constData(), FALSE));
    if (!info || !G_IS_DESKTOP_APP_INFO(info.get()))
        return {};
    // Answer with the catalog's own path for that id, so it matches the app path elsewhere.
    const QString id = QString::fromUtf8(g_app_info_get_id(info.get()));
    if (const auto entry = entryForDesktopId(id))
        return entry->path;
    return QDir::cleanPath(
        QFile::decodeName(g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info.get()))));
}

QStringList GioAppCatalog::applicationFolders() {
    QStringList folders;
    folders.append(QFile::decodeName(g_get_user_data_dir()) + QStringLiteral("/applications"));
    for (const gchar* const* dir = g_get_system_data_dirs(); dir && *dir; ++dir) {
        const QString folder = QFile::decodeName(*dir) + QStringLiteral("/applications");
        if (!folders.contains(folder))
            folders.append(folder);
    }
    for (QString& folder : folders)
        folder = QDir::cleanPath(folder);
    return folders;
}

} // namespace orvik::platform
