#pragma once

#include <QDBusConnection>
#include <QString>

namespace orvik::platform {

// Shows a file or folder selected in the user's file manager.
//
// Asks the file manager over its standard interface (org.freedesktop.FileManager1, ShowItems)
// to open the item's folder with the item selected, letting the bus start one for this; when
// none answers, or it refuses, opens the item's parent folder with the desktop's folder handler
// instead (the item then is not selected). Nothing waits for the answer.
class FileManagerWindow {
public:
    explicit FileManagerWindow(QDBusConnection bus);

    // The session bus's file manager.
    static FileManagerWindow session();

    void showItem(const QString& path) const;

private:
    QDBusConnection m_bus;
};

} // namespace orvik::platform
