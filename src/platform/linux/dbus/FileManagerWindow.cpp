#include "platform/linux/dbus/FileManagerWindow.h"

#include "platform/LogCategories.h"
#include "platform/linux/gio/DefaultHandler.h"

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
    ask(QDBusConnection::sessionBus(), QStringLiteral("ShowItems"), uris, QStringLiteral("files"),
        [folder] { openFolder(folder); });
}

void FileManagerWindow::ask(QDBusConnection bus, const QString& method, const QStringList& uris,
                            const QString& what, std::function<void()> otherwise)
{
    if (!bus.isConnected()) {
        otherwise();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        fileManagerService, QStringLiteral("/org/freedesktop/FileManager1"), fileManagerService, method);
    call.setArguments({uris, QString()});
    // The user asked for the file manager: one that is not running yet may be started.
    call.setAutoStartService(true);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [what, otherwise = std::move(otherwise)](QDBusPendingCallWatcher* answer) {
                         answer->deleteLater();
                         if (!answer->isError())
                             return;
                         const QDBusError error = answer->error();
                         // No file manager on this bus at all is no failure: `otherwise` is for that.
                         if (error.type() != QDBusError::ServiceUnknown &&
                             isFirstReport(fileManagerService + QLatin1Char(' ') + error.name())) {
                             qCWarning(lcPlatform).noquote()
                                 << QStringLiteral("The file manager (%1) refused to show %2: %3 (%4)")
                                        .arg(fileManagerService, what, error.message(), error.name());
                         }
                         otherwise();
                     });
}

} // namespace orvik::platform
