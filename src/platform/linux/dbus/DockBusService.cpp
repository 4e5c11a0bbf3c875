#include "platform/linux/dbus/DockBusService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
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

DockBusService::Claim DockBusService::publish()
{
    if (!bus().isConnected())
        return Claim::unavailable;
    // Published before the name is taken, so a request that comes with the name finds it; it is
    // answered once the event loop runs.
    if (!bus().registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots))
        return Claim::unavailable;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus().interface()->registerService(serviceName, QDBusConnectionInterface::DontQueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_published = true;
        return Claim::ours;
    }
    bus().unregisterObject(objectPath);
    return reply.isValid() ? Claim::anotherDock : Claim::unavailable;
}

std::optional<qint64> DockBusService::ownerProcessId()
{
    if (!bus().isConnected())
        return std::nullopt;
    const QDBusReply<uint> pid = bus().interface()->servicePid(serviceName);
    if (!pid.isValid() || pid.value() == 0)
        return std::nullopt;
    return pid.value();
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
