#include "platform/linux/dbus/DBusNotifications.h"

#include "platform/LogCategories.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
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
    // refusal simply means nothing is shown; said once, however many notes follow.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher, [](QDBusPendingCallWatcher* reply) {
            reply->deleteLater();
            const QDBusError error = reply->error();
            if (reply->isError() &&
                isFirstReport(QStringLiteral("org.freedesktop.Notifications ") + error.name())) {
                qCWarning(lcPlatform).noquote()
                    << QStringLiteral(
                           "The notification server (org.freedesktop.Notifications) refused a note: %1 (%2)")
                           .arg(error.message(), error.name());
            }
        });
}

} // namespace orvik::platform
