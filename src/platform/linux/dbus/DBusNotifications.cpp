#include "platform/linux/dbus/DBusNotifications.h"

#include "platform/LogCategories.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QVariantMap>

#include <optional>

namespace orvik::platform {

namespace {

// What the log says of a note that got no answer or was turned down, with the key under which it
// is said once; nothing when there is nothing to say.
struct Failure {
    QString key;
    QString text;
};

std::optional<Failure> failure(const QDBusError& error, qint64 waitedMs, int timeoutMs)
{
    const QString server = QStringLiteral("The notification server (org.freedesktop.Notifications)");
    const bool nobody = error.type() == QDBusError::ServiceUnknown ||
                        error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
    if (nobody)
        return Failure{QStringLiteral("none"),
                       QStringLiteral("There is no notification server (org.freedesktop.Notifications) on "
                                      "the session bus: notes are not shown.")};
    switch (error.type()) {
    case QDBusError::NoError:
    case QDBusError::Disconnected:
        // The session bus going away is said on its own, once for everything that used it.
        return std::nullopt;
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        // A server that stops or leaves while a note waits is answered for by the bus at once;
        // one that says nothing is given up on when the time is out.
        if (waitedMs + 100 >= timeoutMs)
            return Failure{
                QStringLiteral("silent"),
                QStringLiteral("%1 gave no answer to a note within %2 s: it may not have been shown.")
                    .arg(server)
                    .arg(timeoutMs / 1000.0)};
        return Failure{QStringLiteral("left"),
                       QStringLiteral("%1 did not answer a note: %2").arg(server, error.message())};
    default:
        return Failure{
            QStringLiteral("refused ") + error.name(),
            QStringLiteral("%1 refused a note: %2 (%3)").arg(server, error.message(), error.name())};
    }
}

} // namespace

DBusNotifications::DBusNotifications(const QDBusConnection& bus, int answerTimeoutMs)
    : m_bus(bus)
    , m_answerTimeoutMs(answerTimeoutMs)
{}

DBusNotifications& DBusNotifications::shared()
{
    static DBusNotifications notifications(QDBusConnection::sessionBus());
    return notifications;
}

void DBusNotifications::post(const QString& title, const QString& body)
{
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
    // Asynchronous: the GUI thread never waits for the server, and a missing, silent or
    // refusing server simply means nothing is shown; each is said once, however many notes
    // follow.
    QElapsedTimer waited;
    waited.start();
    auto* watcher =
        new QDBusPendingCallWatcher(m_bus.asyncCall(call, m_answerTimeoutMs), QCoreApplication::instance());
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher,
        [waited, timeoutMs = m_answerTimeoutMs](QDBusPendingCallWatcher* reply) {
            reply->deleteLater();
            if (!reply->isError())
                return;
            const std::optional<Failure> said = failure(reply->error(), waited.elapsed(), timeoutMs);
            if (said && isFirstReport(QStringLiteral("org.freedesktop.Notifications ") + said->key))
                qCWarning(lcPlatform).noquote() << said->text;
        });
}

} // namespace orvik::platform
