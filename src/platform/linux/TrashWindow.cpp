#include "platform/linux/TrashWindow.h"

#include "platform/GLibIncludes.h"
#include "platform/LogCategories.h"
#include "platform/Trash.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QUrl>

#include <functional>
#include <memory>

namespace orvik::platform {
namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

struct PendingLaunch {
    QByteArray uri;
    std::function<void()> otherwise; // run when the launch fails
};

void launchFinished(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<PendingLaunch> pending(static_cast<PendingLaunch*>(data));
    GError* error = nullptr;
    if (!g_app_info_launch_uris_finish(G_APP_INFO(source), result, &error)) {
        qCWarning(lcPlatform).noquote() << QStringLiteral("Cannot open %1: %2")
                                               .arg(QString::fromUtf8(pending->uri),
                                                    error ? QString::fromUtf8(error->message) : QString());
        if (pending->otherwise)
            pending->otherwise();
    }
    if (error)
        g_error_free(error);
}

// Launches the handler the user chose for `uri` (looked up by its scheme, or for a local folder
// by the folder type), with the URI as an argument; `otherwise` runs when there is none or it
// cannot be started. The lookup reads only the desktop's own association files: asking GIO to
// open an arbitrary URI may first query a virtual file system daemon, which can keep the dock
// waiting for a long time.
void launchHandlerFor(const QString& uri, const char* contentType, std::function<void()> otherwise)
{
    GAppInfo* app = contentType
                        ? g_app_info_get_default_for_type(contentType, FALSE)
                        : g_app_info_get_default_for_uri_scheme(QUrl(uri).scheme().toUtf8().constData());
    if (!app) {
        if (otherwise)
            otherwise();
        return;
    }
    auto* pending = new PendingLaunch{uri.toUtf8(), std::move(otherwise)};
    GList uris = {};
    uris.data = pending->uri.data();
    g_app_info_launch_uris_async(app, &uris, nullptr, nullptr, &launchFinished, pending);
    g_object_unref(app);
}

void openTrashFolder()
{
    // The trash may not exist yet; a folder handler cannot open what is not there.
    if (!Trash::createHomeTrash()) {
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("Cannot show the Trash: %1 cannot be made.").arg(Trash::homeTrashPath());
        return;
    }
    const QString files = Trash::homeTrashPath() + QStringLiteral("/files");
    launchHandlerFor(QUrl::fromLocalFile(files).toString(QUrl::FullyEncoded), "inode/directory", [] {
        if (isFirstReport(QStringLiteral("trash folder handler")))
            qCWarning(lcPlatform) << "Cannot show the Trash: there is no file manager to open it with.";
    });
}

void openWithHandlers()
{
    launchHandlerFor(TrashWindow::trashUri, nullptr, &openTrashFolder);
}

} // namespace

TrashWindow::TrashWindow(QDBusConnection bus)
    : m_bus(std::move(bus))
{}

void TrashWindow::open() const
{
    if (!m_bus.isConnected()) {
        openWithHandlers();
        return;
    }
    QDBusMessage show =
        QDBusMessage::createMethodCall(fileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
                                       fileManagerService, QStringLiteral("ShowFolders"));
    show.setArguments({QStringList{trashUri}, QString()});
    // The user asked for the Trash: a file manager that is not running yet may be started.
    show.setAutoStartService(true);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(show), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        if (!call->isError())
            return;
        const QDBusError error = call->error();
        // No file manager on this bus at all is no failure: the other ways are for that.
        if (error.type() != QDBusError::ServiceUnknown &&
            isFirstReport(fileManagerService + QLatin1Char(' ') + error.name())) {
            qCWarning(lcPlatform).noquote()
                << QStringLiteral("The file manager (%1) refused to show the Trash: %2 (%3)")
                       .arg(fileManagerService, error.message(), error.name());
        }
        openWithHandlers();
    });
}

} // namespace orvik::platform
