#include "platform/linux/dbus/DockBusService.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QThread>

namespace orvik::platform {

namespace {

QDBusConnection bus()
{
    return QDBusConnection::sessionBus();
}

} // namespace

DockBusService::DockBusService(QObject* parent)
    : QObject(parent)
{}

DockBusService::~DockBusService()
{
    if (m_published) {
        bus().unregisterService(serviceName);
        bus().unregisterObject(objectPath);
    }
}

bool DockBusService::publish()
{
    if (!bus().isConnected())
        return false;
    if (!bus().registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots))
        return false;
    if (!bus().registerService(serviceName)) {
        bus().unregisterObject(objectPath);
        return false;
    }
    m_published = true;
    return true;
}

void DockBusService::OpenSettings()
{
    emit openSettingsRequested();
}

DockBusService::Request DockBusService::requestOpenSettings(int timeoutMs)
{
    if (!bus().isConnected())
        return Request::notDelivered;
    const QDeadlineTimer deadline(timeoutMs);
    const QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName,
                                                             QStringLiteral("OpenSettings"));
    for (;;) {
        const int remaining = static_cast<int>(qMax<qint64>(1, deadline.remainingTime()));
        const QDBusMessage reply = bus().call(call, QDBus::Block, remaining);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return Request::answered;
        // The bus gave the call to the name's owner, which kept it past the deadline.
        if (reply.errorName() == QDBusError::errorString(QDBusError::NoReply) ||
            reply.errorName() == QDBusError::errorString(QDBusError::Timeout))
            return Request::waiting;
        // The dock holds the lock but may not have taken its bus name yet.
        const bool notThereYet = reply.errorName() == QDBusError::errorString(QDBusError::ServiceUnknown);
        if (!notThereYet || deadline.hasExpired())
            return Request::notDelivered;
        QThread::msleep(100);
    }
}

} // namespace orvik::platform
