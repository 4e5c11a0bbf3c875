#include "platform/linux/FileManagerWindow.h"

#include "platform/LogCategories.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace orvik::platform {
namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

void openParentFolder(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)) &&
        isFirstReport(QStringLiteral("file manager folder handler"))) {
        qCWarning(lcPlatform) << "Cannot show a file: there is no file manager to open its folder with.";
    }
}

} // namespace

FileManagerWindow::FileManagerWindow(QDBusConnection bus)
    : m_bus(std::move(bus))
{}

FileManagerWindow FileManagerWindow::session()
{
    return FileManagerWindow(QDBusConnection::sessionBus());
}

void FileManagerWindow::showItem(const QString& path) const
{
    if (path.isEmpty())
        return;
    if (!m_bus.isConnected()) {
        openParentFolder(path);
        return;
    }
    QDBusMessage show =
        QDBusMessage::createMethodCall(fileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
                                       fileManagerService, QStringLiteral("ShowItems"));
    show.setArguments({QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)}, QString()});
    // The user asked for the file manager: one that is not running yet may be started.
    show.setAutoStartService(true);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(show), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [path](QDBusPendingCallWatcher* call) {
                         call->deleteLater();
                         if (!call->isError())
                             return;
                         const QDBusError error = call->error();
                         if (error.type() != QDBusError::ServiceUnknown &&
                             isFirstReport(fileManagerService + QLatin1Char(' ') + error.name())) {
                             qCWarning(lcPlatform).noquote()
                                 << QStringLiteral("The file manager (%1) refused to show a file: %2 (%3)")
                                        .arg(fileManagerService, error.message(), error.name());
                         }
                         openParentFolder(path);
                     });
}

} // namespace orvik::platform
