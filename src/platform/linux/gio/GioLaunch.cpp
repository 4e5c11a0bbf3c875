#include "platform/linux/gio/GioLaunch.h"

#include "platform/Background.h"
#include "platform/XdgEnvironment.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <fcntl.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

using Finished = std::function<void(const std::optional<QString>&)>;

QString reason(GError* error)
{
    return error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
}

// The URIs as GIO takes them; the list points into `uris`.
GList* uriList(const QList<QByteArray>& uris)
{
    GList* list = nullptr;
    for (const QByteArray& uri : uris)
        list = g_list_append(list, const_cast<char*>(uri.constData()));
    return list;
}

// An entry known by its text alone has no file, and so no name on the bus: GIO spawns it.
bool startsOverTheBus(GAppInfo* app)
{
    return G_IS_DESKTOP_APP_INFO(app) && g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(app)) &&
           g_desktop_app_info_get_boolean(G_DESKTOP_APP_INFO(app), G_KEY_FILE_DESKTOP_KEY_DBUS_ACTIVATABLE);
}

void busLaunchFinished(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Finished> finished(static_cast<Finished*>(data));
    GError* error = nullptr;
    std::optional<QString> failure;
    if (!g_app_info_launch_uris_finish(G_APP_INFO(source), result, &error))
        failure = reason(error);
    if (error)
        g_error_free(error);
    // GIO calls back from the main context, which is the GUI thread's event loop.
    if (*finished)
        (*finished)(failure);
}

// The data folders the dock left out of its own environment are the program's all the same.
GObjectPtr<GAppLaunchContext> programContext()
{
    const std::optional<QByteArray> folders = XdgEnvironment::dataFoldersForPrograms();
    if (!folders)
        return GObjectPtr<GAppLaunchContext>();
    GObjectPtr<GAppLaunchContext> context(g_app_launch_context_new());
    if (folders->isEmpty())
        g_app_launch_context_unsetenv(context.get(), "XDG_DATA_DIRS");
    else
        g_app_launch_context_setenv(context.get(), "XDG_DATA_DIRS", folders->constData());
    return context;
}

// Spawns the program of `app` with its input and outputs on /dev/null. Blocks until it has been
// started: for workers.
std::optional<QString> spawnQuietly(GDesktopAppInfo* app, const QList<QByteArray>& uris)
{
    const int quiet = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    GList* list = uriList(uris);
    GError* error = nullptr;
    const GObjectPtr<GAppLaunchContext> context = programContext();
    const bool started = g_desktop_app_info_launch_uris_as_manager_with_fds(
        app, list, context.get(), G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr, quiet, quiet,
        quiet, &error);
    g_list_free(list);
    if (quiet >= 0)
        ::close(quiet);
    std::optional<QString> failure;
    if (!started)
        failure = reason(error);
    if (error)
        g_error_free(error);
    return failure;
}

} // namespace

void launchAppInfo(GAppInfo* app, const QList<QByteArray>& uris,
                   std::function<void(const std::optional<QString>& failure)> finished)
{
    if (startsOverTheBus(app) || !G_IS_DESKTOP_APP_INFO(app)) {
        GList* list = uriList(uris);
        g_app_info_launch_uris_async(app, list, nullptr, nullptr, &busLaunchFinished,
                                     new Finished(std::move(finished)));
        g_list_free(list);
        return;
    }
    GObjectPtr<GDesktopAppInfo> held(G_DESKTOP_APP_INFO(g_object_ref(app)));
    runInBackground(
        QCoreApplication::instance(),
        [held = std::shared_ptr<GDesktopAppInfo>(held.release(), GObjectDeleter<GDesktopAppInfo>()), uris] {
            return spawnQuietly(held.get(), uris);
        },
        [finished = std::move(finished)](const std::optional<QString>& failure) {
            if (finished)
                finished(failure);
        });
}

} // namespace orvik::platform
