#include "DBusMockService.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace orvik::test {
namespace {

// Debian's own interpreter: the one that has the dbus module.
const QString python = QStringLiteral("/usr/bin/python3");

} // namespace

bool sessionNameHasOwner(const QString& name)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    message.setArguments({name});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

bool DBusMockService::start(const QString& name, const QString& path, const QString& interface)
{
    m_name = name;
    m_path = path;
    return startMock({QStringLiteral("--session"), name, path, interface});
}

bool DBusMockService::startTemplate(const QString& templateName, const QString& name, const QString& path)
{
    m_name = name;
    m_path = path;
    return startMock({QStringLiteral("--session"), QStringLiteral("--template"), templateName});
}

bool DBusMockService::startMock(const QStringList& arguments)
{
    if (!QFileInfo(python).isExecutable() ||
        !m_process.start(QFile::encodeName(python), QStringList{QStringLiteral("-m"), QStringLiteral("dbusmock")} + arguments)) {
        return false;
    }
    // A cold python start on a loaded machine can take seconds.
    return QTest::qWaitFor([&] { return sessionNameHasOwner(m_name); }, 15000);
}

bool DBusMockService::call(const QString& method, const QVariantList& arguments) const
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(m_name, m_path, QStringLiteral("org.freedesktop.DBus.Mock"), method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 5000).type() ==
           QDBusMessage::ReplyMessage;
}

int DBusMockService::callCount(const QString& method) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        m_name, m_path, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetMethodCalls"));
    message.setArguments({method});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return -1;
    const QDBusArgument calls = reply.arguments().constFirst().value<QDBusArgument>();
    int count = 0;
    calls.beginArray();
    while (!calls.atEnd()) {
        quint64 time = 0;
        QVariantList arguments;
        calls.beginStructure();
        calls >> time >> arguments;
        calls.endStructure();
        ++count;
    }
    calls.endArray();
    return count;
}

void DBusMockService::stop()
{
    m_process.stop();
    (void)QTest::qWaitFor([&] { return !sessionNameHasOwner(m_name); }, 10000);
}

} // namespace orvik::test
