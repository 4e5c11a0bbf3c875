#pragma once

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace orvik::platform {

// Shows files in the user's file manager, each selected in the window of its folder.
//
// Asks the file manager over its standard interface (org.freedesktop.FileManager1 ShowItems on
// the session bus, letting the bus start one); when none answers or it refuses, opens the folder
// of the first file with the default folder handler, which shows the folder without selecting
// anything. Nothing waits: the bus's answer and the handler's start are handled when they come.
class FileManagerWindow {
public:
    static void showItems(const QList<QUrl>& urls);

    // Asks the file manager on `bus` to run `method` of org.freedesktop.FileManager1 (ShowItems,
    // ShowFolders) on `uris`, letting the bus start one. When the bus is not there, no file
    // manager answers or it refuses, `otherwise` runs; a refusal is reported once, as failing to
    // show `what`.
    static void ask(QDBusConnection bus, const QString& method, const QStringList& uris, const QString& what,
                    std::function<void()> otherwise);
};

} // namespace orvik::platform
