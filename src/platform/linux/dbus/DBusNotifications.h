#pragma once

#include "platform/Notifications.h"

#include <QDBusConnection>

namespace orvik::platform {

// Notifications through the org.freedesktop.Notifications server on a bus.
class DBusNotifications final : public Notifications {
public:
    explicit DBusNotifications(const QDBusConnection& bus);

    // On the session bus.
    static DBusNotifications& shared();

    void post(const QString& title, const QString& body) override;

private:
    QDBusConnection m_bus;
};

} // namespace orvik::platform
