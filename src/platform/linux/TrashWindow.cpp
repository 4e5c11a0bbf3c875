#include "platform/linux/TrashWindow.h"

#include "platform/LogCategories.h"
#include "platform/Trash.h"
#include "platform/linux/DefaultHandler.h"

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

void openTrashFolder()
{
    // The trash may not exist yet; a folder handler cannot open what is not there.
    if (!Trash::createHomeTrash()) {
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("Cannot show the Trash: %1 cannot be made.").arg(Trash::homeTrashPath());
        return;
    }
    const QString files = Trash::homeTrashPath() + QStringLiteral("/files");
    launchDefaultHandler(QUrl::fromLocalFile(files).toString(QUrl::FullyEncoded), "inode/directory", [] {
        if (isFirstReport(QStringLiteral("trash folder handler")))
            qCWarning(lcPlatform) << "Cannot show the Trash: there is no file manager to open it with.";
    });
}

void openWithHandlers()
{
    launchDefaultHandler(TrashWindow::trashUri, nullptr, &openTrashFolder);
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
