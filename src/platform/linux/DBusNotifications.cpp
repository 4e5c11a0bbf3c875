#include "platform/linux/DBusNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>

namespace orvik::platform {

DBusNotifications::DBusNotifications(const QDBusConnection& bus)
    : m_bus(bus) {}

DBusNotifications& DBusNotifications::shared() {
    static DBusNotifications notifications(QDBusConnection::sessionBus());
    return notifications;
}

void DBusNotifications::post(const QString& title, const QString& body) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("sound-name"), QStringLiteral("message-new-instant")},
        {QStringLiteral("desktop-entry"), QStringLiteral("orvik")},
    };
    call << QStringLiteral("Orvik")        // app_name
         << uint(0)                        // replaces_id: always a new notification
         << QString()                      // app_icon
         << title << body << QStringList() // actions
         << hints << int(-1);              // expire_timeout: the server's default
    // Asynchronous: the GUI thread never waits for the server, and a missing server or a
    // refusal simply means nothing is shown.
    m_bus.asyncCall(call);
}

} // namespace orvik::platform
