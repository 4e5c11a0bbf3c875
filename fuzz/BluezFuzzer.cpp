// BlueZ's answer to GetManagedObjects on the system bus: objects, their interfaces and any
// property values, or an answer of another shape. Every device reported has an address, and its
// battery level, when it has one, is in percent.
#include "platform/linux/dbus/BluezBluetoothReport.h"

#include "support/DBusPeer.h"
#include "support/DBusValues.h"
#include "support/FuzzEnvironment.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>

#include <cstdint>
#include <cstdlib>

using namespace orvik;

using Interfaces = QMap<QString, QVariantMap>;
using Objects = QMap<QDBusObjectPath, Interfaces>;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::setUp();
    static const bool registered = [] {
        qDBusRegisterMetaType<Interfaces>();
        qDBusRegisterMetaType<Objects>();
        return true;
    }();
    (void)registered;
    fuzz::FuzzInput input(data, size);
    fuzz::DBusValues values(input, {QStringLiteral("org.bluez.Device1"), QStringLiteral("org.bluez.Battery1"),
                                    QStringLiteral("Connected"), QStringLiteral("Percentage"),
                                    QStringLiteral("Alias"), QStringLiteral("Name"), QStringLiteral("Icon"),
                                    QStringLiteral("Address"), QStringLiteral("input-mouse")});
    QVariantList arguments;
    if (input.byte() % 8 == 0) {
        arguments << values.value();
    } else {
        Objects objects;
        for (int n = input.byte() % 6; n > 0 && !input.atEnd(); --n) {
            Interfaces interfaces;
            for (int m = input.byte() % 4; m > 0 && !input.atEnd(); --m)
                interfaces.insert(
                    input.word({QStringLiteral("org.bluez.Device1"), QStringLiteral("org.bluez.Battery1")}),
                    values.properties(1));
            objects.insert(QDBusObjectPath(QStringLiteral("/org/bluez/hci0/dev_%1").arg(input.byte() % 8)),
                           interfaces);
        }
        arguments << QVariant::fromValue(objects);
    }
    const auto reply = fuzz::DBusPeer::shared().reply(arguments);
    if (!reply)
        return 0;
    const QList<platform::BluetoothReportDevice> devices =
        platform::BluezBluetoothReport::devicesFromReply(*reply);
    for (const auto& device : devices) {
        if (device.address.isEmpty() || (!device.batteryLevelMain.isNull() &&
                                         !device.batteryLevelMain.toString().endsWith(QLatin1Char('%'))))
            std::abort();
    }
    return 0;
}
