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

bool launchDefaultFor(const QString& uri) {
    GError* error = nullptr;
    const bool launched = g_app_info_launch_default_for_uri(uri.toUtf8().constData(), nullptr, &error);
    if (error) {
        g_error_free(error);
    }
    return launched;
}

} // namespace

TrashWindow::TrashWindow(QDBusConnection bus)
    : m_bus(std::move(bus)) {}

bool TrashWindow::open(QDeadlineTimer deadline) const {
    if (askFileManager(deadline)) {
        return true;
    }
    if (launchDefaultFor(trashUri)) {
        return true;
    }
    // The trash folder may not exist yet; a folder handler cannot open what is not there.
    const QString files = Trash::homeTrashPath() + QStringLiteral("/files");
    if (!QDir().mkpath(files)) {
        return false;
    }
    return launchDefaultFor(QUrl::fromLocalFile(files).toString(QUrl::FullyEncoded));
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
