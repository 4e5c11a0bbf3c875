#pragma once

#include "platform/Notifications.h"

#include <QDBusConnection>

namespace orvik::platform {

// Notifications through the org.freedesktop.Notifications server on a bus.
class DBusNotifications final : public Notifications {
public:
    // How long a note waits for the server's answer before it counts as unanswered: D-Bus's own
    // default.
    static constexpr int defaultAnswerTimeoutMs = 25000;

    explicit DBusNotifications(const QDBusConnection& bus, int answerTimeoutMs = defaultAnswerTimeoutMs);

    // On the session bus.
    static DBusNotifications& shared();

    void post(const QString& title, const QString& body) override;

private:
    QDBusConnection m_bus;
    int m_answerTimeoutMs;
};

} // namespace orvik::platform
