#pragma once

#include <QList>
#include <QUrl>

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
};

} // namespace orvik::platform
