#include "platform/linux/dbus/TrashWindow.h"

#include "platform/LogCategories.h"
#include "platform/files/Trash.h"
#include "platform/linux/dbus/FileManagerWindow.h"
#include "platform/linux/gio/DefaultHandler.h"

#include <QUrl>

#include <utility>

namespace orvik::platform {
namespace {

void openTrashFolder()
{
    // The trash may not exist yet; a folder handler cannot open what is not there.
    if (!Trash::createHomeTrash()) {
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("Cannot show the Trash: %1 cannot be made.").arg(Trash::homeTrashPath());
        return;
    }
    const QString files = Trash::homeTrashPath() + QStringLiteral("/files");
    // The no-handler warning is logged only the first time this failure is reported.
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
    FileManagerWindow::ask(m_bus, QStringLiteral("ShowFolders"), {trashUri}, QStringLiteral("the Trash"),
                           &openWithHandlers);
}

} // namespace orvik::platform
