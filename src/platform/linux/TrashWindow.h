#pragma once

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QString>

namespace orvik::platform {

// Shows the user's Trash in the file manager.
//
// Asks a running file manager over its standard interface (org.freedesktop.FileManager1) to
// show "trash:///"; without one, opens "trash:///" with the desktop's handler for it; without
// that, opens the home trash's "files" folder with the default folder handler. Programs are
// started by GIO from their desktop entries with argument vectors, never through a shell.
class TrashWindow {
public:
    static inline const QString trashUri = QStringLiteral("trash:///");

    explicit TrashWindow(QDBusConnection bus);

    // True when one of the ways above was taken.
    bool open(QDeadlineTimer deadline) const;

private:
    bool askFileManager(QDeadlineTimer deadline) const;

    QDBusConnection m_bus;
};

} // namespace orvik::platform
