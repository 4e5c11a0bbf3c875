#pragma once

#include <QDBusConnection>
#include <QString>

namespace orvik::platform {

// Shows the user's Trash in the file manager.
//
// Asks the file manager over its standard interface (org.freedesktop.FileManager1) to show
// "trash:///", letting the bus start one for this; when none answers, or it refuses, opens
// "trash:///" with the desktop's handler for it; without that, opens the home trash's "files"
// folder (made with owner-only access when missing) with the default folder handler. Nothing
// waits: the answer of the bus and the start of a program are handled when they come. Programs
// are started by GIO from their desktop entries with argument vectors, never through a shell.
class TrashWindow {
public:
    static inline const QString trashUri = QStringLiteral("trash:///");

    explicit TrashWindow(QDBusConnection bus);

    void open() const;

private:
    QDBusConnection m_bus;
};

} // namespace orvik::platform
