#include "MockSystemBus.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QUuid>

namespace orvik::test {
namespace {
const QString python = QStringLiteral("/usr/bin/python3");
} // namespace

MockSystemBus::~MockSystemBus()
{
    m_templates.clear();
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

bool MockSystemBus::dbusmockAvailable()
{
    static const bool available = [] {
        if (!QFileInfo(python).isExecutable())
            return false;
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import dbusmock")});
        return probe.waitForFinished(15000) && probe.exitStatus() == QProcess::NormalExit &&
               probe.exitCode() == 0;
    }();
    return available;
}

bool MockSystemBus::start()
{
    if (!m_daemon.start())
        return false;
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_daemon.address());
    m_connectionName =
        QStringLiteral("mock-system-bus-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    return QDBusConnection::connectToBus(QString::fromUtf8(m_daemon.address()), m_connectionName)
        .isConnected();
}

QDBusConnection MockSystemBus::connection() const
{
    return QDBusConnection(m_connectionName);
}

bool MockSystemBus::hasOwner(const QString& busName) const
{
    const QDBusMessage reply =
        call(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
             QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"), {busName});
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

bool MockSystemBus::startTemplate(const QString& templateName, const QString& busName)
{
    ChildProcess& process = m_templates.emplace_back();
    if (!process.start(QFile::encodeName(python),
                       {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                        QStringLiteral("--template"), templateName}))
        return false;
    return QTest::qWaitFor([&] { return hasOwner(busName); }, 20000);
}

bool MockSystemBus::stopTemplates(const QString& busName)
{
    m_templates.clear();
    return QTest::qWaitFor([&] { return !hasOwner(busName); }, 10000);
}

QDBusMessage MockSystemBus::call(const QString& service, const QString& path, const QString& interface,
                                 const QString& method, const QVariantList& arguments) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return connection().call(message, QDBus::Block, 10000);
}

} // namespace orvik::test
