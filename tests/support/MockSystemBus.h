#pragma once

#include "ChildProcess.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <list>

namespace orvik::test {

// A private bus daemon standing in for the system bus, with python-dbusmock's templates
// (BlueZ, NetworkManager, ...) as the services on it. Nothing reaches the machine's own
// system bus: this process's DBUS_SYSTEM_BUS_ADDRESS points at the private bus once started.
class MockSystemBus {
public:
    MockSystemBus() = default;
    ~MockSystemBus();
    MockSystemBus(const MockSystemBus&) = delete;
    MockSystemBus& operator=(const MockSystemBus&) = delete;

    // Whether Debian's python with dbusmock is installed.
    static bool dbusmockAvailable();

    bool start();
    QDBusConnection connection() const;

    // Starts dbusmock's `templateName` and waits until it owns `busName`.
    bool startTemplate(const QString& templateName, const QString& busName);
    // Stops every template; true once `busName` has no owner.
    bool stopTemplates(const QString& busName);

    // A blocking call on the private bus; the reply, or an error message.
    QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& arguments = {}) const;
    bool hasOwner(const QString& busName) const;

private:
    DbusSession m_daemon;
    QString m_connectionName;
    std::list<ChildProcess> m_templates;
};

} // namespace orvik::test
