/*
 * Builds a FileActions whose three calls go to the desktop: opening through AppLauncher, showing
 * through the file manager window, and trashing through TrashMonitor.
 */
#include "dock/stacks/FileActions.h"

#include "platform/linux/dbus/FileManagerWindow.h"
#include "system/AppLauncher.h"
#include "widgets/TrashMonitor.h"

#include <utility>

namespace orvik {

FileActions FileActions::shared()
{
    FileActions actions;
    actions.open = [](const QUrl& url) {
        // Non-local URLs are ignored; a local one is passed on as its encoded URL string.
        if (url.isLocalFile())
            AppLauncher::shared().openURLString(QString::fromUtf8(url.toEncoded()));
    };
    actions.showInFileManager = [](const QList<QUrl>& urls) { platform::FileManagerWindow::showItems(urls); };
    actions.moveToTrash = [](const QList<QUrl>& urls, std::function<void()> moved) {
        TrashMonitor::shared().moveToTrash(urls, std::move(moved));
    };
    return actions;
}

} // namespace orvik
