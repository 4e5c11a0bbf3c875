#include "platform/linux/TrashWindow.h"

#include "platform/GLibIncludes.h"
#include "platform/Trash.h"

#include <QDBusMessage>
#include <QDir>
#include <QUrl>

#include <algorithm>

namespace orvik::platform {
namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

// Launches the handler the user chose for `uri` (looked up by its scheme, or for a local folder
// by the folder type), with the URI as an argument. The lookup reads only the desktop's own
// association files: asking GIO to open an arbitrary URI may first query a virtual file system
// daemon, which can keep the dock waiting for a long time.
bool launchHandlerFor(const QString& uri, const char* contentType) {
    GAppInfo* app = contentType ? g_app_info_get_default_for_type(contentType, FALSE)
                                : g_app_info_get_default_for_uri_scheme(QUrl(uri).scheme().toUtf8().constData());
    if (!app) {
        return false;
    }
    const QByteArray text = uri.toUtf8();
    GList uris = {};
    uris.data = const_cast<char*>(text.constData());
    GError* error = nullptr;
    const bool launched = g_app_info_launch_uris(app, &uris, nullptr, &error);
    if (error) {
        g_error_free(error);
    }
    g_object_unref(app);
    return launched;
}

} // namespace

TrashWindow::TrashWindow(QDBusConnection bus)
    : m_bus(std::move(bus)) {}

bool TrashWindow::open(QDeadlineTimer deadline) const {
    if (askFileManager(deadline)) {
        return true;
    }
    if (launchHandlerFor(trashUri, nullptr)) {
        return true;
    }
    // The trash folder may not exist yet; a folder handler cannot open what is not there.
    const QString files = Trash::homeTrashPath() + QStringLiteral("/files");
    if (!QDir().mkpath(files)) {
        return false;
    }
    return launchHandlerFor(QUrl::fromLocalFile(files).toString(QUrl::FullyEncoded), "inode/directory");
}

bool TrashWindow::askFileManager(QDeadlineTimer deadline) const {
    if (deadline.hasExpired() || !m_bus.isConnected()) {
        return false;
    }
    QDBusMessage hasOwner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    hasOwner.setArguments({fileManagerService});
    const int timeout = deadline.isForever() ? -1 : int(std::max<qint64>(1, deadline.remainingTime()));
    const QDBusMessage reply = m_bus.call(hasOwner, QDBus::Block, timeout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() ||
        !reply.arguments().constFirst().toBool()) {
        return false;
    }
    QDBusMessage show =
        QDBusMessage::createMethodCall(fileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
                                       fileManagerService, QStringLiteral("ShowFolders"));
    show.setArguments({QStringList{trashUri}, QString()});
    show.setAutoStartService(false);
    // The file manager may take its time to draw the window; nothing waits for it.
    return m_bus.send(show);
}

} // namespace orvik::platform
