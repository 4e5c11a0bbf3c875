/*
 * Answers whether the machine has Wi-Fi and whether it is switched on, and flips that switch,
 * through asynchronous Properties calls to NetworkManager. readPower first asks the manager's
 * object for all its properties and keeps the device list and WirelessEnabled through
 * managerState. It then asks each device for its DeviceType, and reports the power at the first
 * Wi-Fi device, or nothing once every device has answered without one. Every watcher is a child of
 * m_calls, so destroying this object drops answers still in flight. setPower sends its Set and
 * ignores the reply.
 */
#include "platform/linux/dbus/NetworkManagerWiFi.h"

#include "platform/linux/dbus/DBusValues.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QList>
#include <QVariant>

namespace orvik::platform {
namespace {

const QString service = QStringLiteral("org.freedesktop.NetworkManager");
const QString networkManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString networkManagerInterface = QStringLiteral("org.freedesktop.NetworkManager");
const QString networkDeviceInterface = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString wirelessEnabled = QStringLiteral("WirelessEnabled");
constexpr uint wifiDeviceType = 2;

// Builds a call on the Properties interface of the given object; the object path and method vary,
// the service is always NetworkManager.
QDBusMessage propertiesCall(const QString& path, const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, propertiesInterface, method);
    message.setArguments(arguments);
    // Asking about Wi-Fi must not start a network service.
    message.setAutoStartService(false);
    return message;
}

// The manager's properties that matter here, from its GetAll reply.
struct ManagerState {
    QList<QDBusObjectPath> devices;
    bool wirelessEnabled = false;
};

// The signature check makes the first argument safe to read. A missing or mistyped WirelessEnabled
// reads as off, and a missing or mistyped Devices leaves the list empty, which readPower reports
// as no Wi-Fi.
std::optional<ManagerState> managerState(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a{sv}"))
        return std::nullopt;
    const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
    ManagerState state;
    const QVariant enabled = unwrappedDBusValue(properties.value(wirelessEnabled));
    state.wirelessEnabled = enabled.metaType() == QMetaType::fromType<bool>() && enabled.toBool();
    const QVariant devices = unwrappedDBusValue(properties.value(QStringLiteral("Devices")));
    if (devices.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument argument = qvariant_cast<QDBusArgument>(devices);
        if (argument.currentSignature() == QLatin1String("ao"))
            state.devices = qdbus_cast<QList<QDBusObjectPath>>(argument);
    }
    return state;
}

// An error reply, an empty answer or a type other than uint counts as not Wi-Fi, so a device that
// fails to answer still counts down toward the final answer.
bool isWiFiDevice(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QVariant type = unwrappedDBusValue(reply.arguments().constFirst());
    return type.metaType() == QMetaType::fromType<uint>() && type.toUInt() == wifiDeviceType;
}

} // namespace

NetworkManagerWiFi::NetworkManagerWiFi()
    : NetworkManagerWiFi(QDBusConnection::systemBus())
{}

NetworkManagerWiFi::NetworkManagerWiFi(QDBusConnection bus, int timeoutMs)
    : m_bus(std::move(bus))
    , m_timeoutMs(timeoutMs)
    , m_calls(std::make_unique<QObject>())
{}

NetworkManagerWiFi::~NetworkManagerWiFi() = default;

void NetworkManagerWiFi::readPower(std::function<void(std::optional<bool>)> done)
{
    if (!m_bus.isConnected()) {
        // Queued rather than called at once, so done never runs inside readPower, and it is
        // dropped if this object is destroyed first.
        QMetaObject::invokeMethod(
            m_calls.get(), [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    auto* manager = new QDBusPendingCallWatcher(
        m_bus.asyncCall(propertiesCall(networkManagerPath, QStringLiteral("GetAll"), {networkManagerInterface}),
                        m_timeoutMs),
        m_calls.get());
    QObject::connect(
        manager, &QDBusPendingCallWatcher::finished, manager,
        [this, done = std::move(done)](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            const std::optional<ManagerState> state = managerState(call->reply());
            if (!state || state->devices.isEmpty()) {
                done(std::nullopt);
                return;
            }
            // Asks every device for its type at once; the first Wi-Fi device
            // answers, and when none is one, the last answer says so.
            struct Pending {
                std::function<void(std::optional<bool>)> done;
                qsizetype remaining = 0;
                bool answered = false;
            };
            // remaining starts at the device count. With three devices whose second is Wi-Fi, its
            // answer calls done(power) and the other two only count down; with no Wi-Fi among
            // them, the third answer calls done(nullopt).
            auto pending = std::make_shared<Pending>(Pending{done, state->devices.size(), false});
            // The power comes from the manager's reply and is not asked for again per device.
            const bool power = state->wirelessEnabled;
            for (const QDBusObjectPath& device : state->devices) {
                auto* type = new QDBusPendingCallWatcher(
                    m_bus.asyncCall(propertiesCall(device.path(), QStringLiteral("Get"),
                                                   {networkDeviceInterface, QStringLiteral("DeviceType")}),
                                    m_timeoutMs),
                    m_calls.get());
                QObject::connect(type, &QDBusPendingCallWatcher::finished, type,
                                 [pending, power](QDBusPendingCallWatcher* answer) {
                                     answer->deleteLater();
                                     // Counted before the answered check, so remaining reaches
                                     // zero only after every device has replied.
                                     --pending->remaining;
                                     if (pending->answered)
                                         return;
                                     if (isWiFiDevice(answer->reply())) {
                                         pending->answered = true;
                                         pending->done(power);
                                     } else if (pending->remaining == 0) {
                                         pending->answered = true;
                                         pending->done(std::nullopt);
                                     }
                                 });
            }
        });
}

void NetworkManagerWiFi::setPower(bool on)
{
    if (!m_bus.isConnected())
        return;
    auto* call =
        new QDBusPendingCallWatcher(m_bus.asyncCall(propertiesCall(networkManagerPath, QStringLiteral("Set"),
                                                                   {networkManagerInterface, wirelessEnabled,
                                                                    QVariant::fromValue(QDBusVariant(on))}),
                                                    m_timeoutMs),
                                    m_calls.get());
    // No result is reported; the watcher exists only to be deleted when the call ends.
    QObject::connect(call, &QDBusPendingCallWatcher::finished, call, &QObject::deleteLater);
}

} // namespace orvik::platform
