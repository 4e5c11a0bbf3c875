/*
 * Asks the BlueZ service on the system bus for every object it manages, without waiting and
 * without starting the service, then turns the reply into one entry for each connected device that
 * also reports a battery. The reply is read with its types checked at each step, so a value of an
 * unexpected type counts as absent rather than being converted. The callback given to fetch is
 * always called from the event loop, with an empty list when the bus is not connected or the reply
 * does not have the expected shape.
 */
#include "platform/linux/dbus/BluezBluetoothReport.h"

#include "platform/OutsideText.h"
#include "platform/linux/dbus/DBusValues.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QMap>
#include <QVariant>

namespace orvik::platform {
namespace {

const QString bluezService = QStringLiteral("org.bluez");
const QString deviceInterface = QStringLiteral("org.bluez.Device1");
const QString batteryInterface = QStringLiteral("org.bluez.Battery1");
// Object path, to interface name, to property map; a reply with any other signature is dropped
// before it is parsed.
const QString managedObjectsSignature = QStringLiteral("a{oa{sa{sv}}}");

// A property of the expected type, else an invalid value: a peer may send any type.
QVariant property(const QVariantMap& properties, const QString& name, QMetaType type)
{
    const QVariant value = unwrappedDBusValue(properties.value(name));
    // A wrong type gives an invalid value, so toBool() is false and toString() is empty; for
    // example, a Connected sent as a string counts as not connected.
    return value.metaType() == type ? value : QVariant();
}

// Reads the variant map of one interface; marshalled values inside stay QDBusArguments and are
// only ever compared by type, so nothing is unmarshalled on trust.
QVariantMap readProperties(const QDBusArgument& argument)
{
    QVariantMap properties;
    argument.beginMap();
    while (!argument.atEnd()) {
        QString name;
        QDBusVariant value;
        argument.beginMapEntry();
        argument >> name >> value;
        argument.endMapEntry();
        // A name that occurs twice keeps its last value.
        properties.insert(name, value.variant());
    }
    argument.endMap();
    return properties;
}

} // namespace

BluezBluetoothReport::BluezBluetoothReport()
    : BluezBluetoothReport(QDBusConnection::systemBus())
{}

// m_calls is the parent of each pending call's watcher, so destroying the report deletes them and
// their finished handlers never run afterwards.
BluezBluetoothReport::BluezBluetoothReport(QDBusConnection bus, int timeoutMs)
    : m_bus(std::move(bus))
    , m_timeoutMs(timeoutMs)
    , m_calls(std::make_unique<QObject>())
{}

BluezBluetoothReport::~BluezBluetoothReport() = default;

void BluezBluetoothReport::fetch(std::function<void(QList<BluetoothReportDevice>)> done)
{
    if (!m_bus.isConnected()) {
        // Still answered later, as the report of a real call would be.
        QMetaObject::invokeMethod(
            m_calls.get(), [done = std::move(done)] { done({}); }, Qt::QueuedConnection);
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(
        bluezService, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.ObjectManager"),
        QStringLiteral("GetManagedObjects"));
    // A Bluetooth service that is not running is not started for a widget.
    message.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, m_timeoutMs), m_calls.get());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* call) {
                         // Deleted later, not here, because the watcher is still emitting the
                         // signal that called this handler.
                         call->deleteLater();
                         done(devicesFromReply(call->reply()));
                     });
}

QList<BluetoothReportDevice> BluezBluetoothReport::devicesFromReply(const QDBusMessage& reply)
{
    QList<BluetoothReportDevice> devices;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != managedObjectsSignature ||
        reply.arguments().isEmpty())
        return devices;
    const QVariant first = reply.arguments().constFirst();
    // The nested map arrives still marshalled; anything else in the first argument gives no
    // devices.
    if (first.metaType() != QMetaType::fromType<QDBusArgument>())
        return devices;
    const QDBusArgument objects = qvariant_cast<QDBusArgument>(first);

    // Keyed by object path, so the result comes out sorted by path, and a path that is repeated
    // keeps only its last entry.
    QMap<QString, BluetoothReportDevice> byPath;
    objects.beginMap();
    while (!objects.atEnd()) {
        QDBusObjectPath path;
        objects.beginMapEntry();
        objects >> path;
        QMap<QString, QVariantMap> interfaces;
        objects.beginMap();
        while (!objects.atEnd()) {
            QString interface;
            objects.beginMapEntry();
            objects >> interface;
            // The inner a{sv} must be read to its end before the entry can be closed; an interface
            // named twice keeps its last map.
            interfaces.insert(interface, readProperties(objects));
            objects.endMapEntry();
        }
        objects.endMap();
        objects.endMapEntry();

        const auto device = interfaces.constFind(deviceInterface);
        const auto battery = interfaces.constFind(batteryInterface);
        if (device == interfaces.constEnd() || battery == interfaces.constEnd())
            continue;
        if (!property(*device, QStringLiteral("Connected"), QMetaType::fromType<bool>()).toBool())
            continue;
        const QVariant percentage =
            property(*battery, QStringLiteral("Percentage"), QMetaType::fromType<uchar>());
        QString name = property(*device, QStringLiteral("Alias"), QMetaType::fromType<QString>()).toString();
        if (name.isEmpty())
            name = property(*device, QStringLiteral("Name"), QMetaType::fromType<QString>()).toString();
        QString address =
            property(*device, QStringLiteral("Address"), QMetaType::fromType<QString>()).toString();
        // With no Address, the object path still gives the entry a stable identifier.
        if (address.isEmpty())
            address = path.path();

        BluetoothReportDevice entry;
        entry.address = address;
        entry.name = boundedText(name);
        const QVariant icon = property(*device, QStringLiteral("Icon"), QMetaType::fromType<QString>());
        if (icon.isValid())
            entry.minorType = icon.toString();
        if (percentage.isValid())
            entry.batteryLevelMain = QString::number(percentage.toUInt()) + QLatin1Char('%');
        byPath.insert(path.path(), entry);
    }
    objects.endMap();
    return byPath.values();
}

} // namespace orvik::platform
