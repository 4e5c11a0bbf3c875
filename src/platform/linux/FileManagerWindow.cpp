#include "platform/linux/FileManagerWindow.h"

#include "platform/LogCategories.h"
#include "platform/linux/DefaultHandler.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QStringList>

namespace orvik::platform {
namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

// The folder handler is looked up by type only: asking GIO to open any URI may first wait on a
// virtual file system daemon.
void openFolder(const QString& path)
{
    launchDefaultHandler(QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()), "inode/directory", [] {
        if (isFirstReport(QStringLiteral("no folder handler")))
            qCWarning(lcPlatform) << "Cannot show files: there is no file manager to open their folder with.";
    });
}

} // namespace

void FileManagerWindow::showItems(const QList<QUrl>& urls)
{
    QStringList uris;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            uris << QString::fromUtf8(url.toEncoded());
    }
    if (uris.isEmpty())
        return;
    const QString folder = QFileInfo(urls.first().toLocalFile()).absolutePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(folder);
        return;
    }
    QDBusMessage show =
        QDBusMessage::createMethodCall(fileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
                                       fileManagerService, QStringLiteral("ShowItems"));
    show.setArguments({uris, QString()});
    // The user asked for the file manager: one that is not running yet may be started.
    show.setAutoStartService(true);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(show), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder](QDBusPendingCallWatcher* call) {
                         call->deleteLater();
                         if (!call->isError())
                             return;
                         const QDBusError error = call->error();
                         if (error.type() != QDBusError::ServiceUnknown &&
                             isFirstReport(fileManagerService + QLatin1Char(' ') + error.name())) {
                             qCWarning(lcPlatform).noquote()
                                 << QStringLiteral("The file manager (%1) refused to show files: %2 (%3)")
                                        .arg(fileManagerService, error.message(), error.name());
                         }
                         openFolder(folder);
                     });
}

} // namespace orvik::platform
