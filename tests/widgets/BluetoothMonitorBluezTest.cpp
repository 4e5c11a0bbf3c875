// The Bluetooth monitor reading a real BlueZ peer: python-dbusmock's bluez5 template on a
// private system bus.
#include "FakeClock.h"
#include "MockSystemBus.h"
#include "platform/linux/dbus/BluezBluetoothReport.h"
#include "widgets/BluetoothMonitor.h"

#include <gtest/gtest.h>

#include <QDBusVariant>
#include <QTest>

namespace orvik::test {
namespace {

// The bluez5 template's bus name. The adapter and devices are made through bluezMock on the root
// object, while per-device properties go through mockInterface on the device's own path.
const QString bluez = QStringLiteral("org.bluez");
const QString bluezMock = QStringLiteral("org.bluez.Mock");
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

class BluetoothMonitorBluezTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without python3-dbusmock no BlueZ peer can be made, so the test is skipped rather than
        // failed. The private bus is started only once this check passes.
        if (!MockSystemBus::dbusmockAvailable())
            GTEST_SKIP() << "python3-dbusmock is not installed for /usr/bin/python3";
        ASSERT_TRUE(m_bus.start());
    }

    // Runs the bluez5 template and gives it one adapter, hci0, which every device below is added
    // to. The test of an absent service fetches before calling this.
    void startBluez()
    {
        ASSERT_TRUE(m_bus.startTemplate(QStringLiteral("bluez5"), bluez));
        ASSERT_EQ(m_bus
                      .call(bluez, QStringLiteral("/"), bluezMock, QStringLiteral("AddAdapter"),
                            {QStringLiteral("hci0"), QStringLiteral("my-computer")})
                      .type(),
                  QDBusMessage::ReplyMessage);
    }

    // Adds a device; `battery` below 0 means it reports none.
    void addDevice(const QString& address, const QString& alias, bool connected, int battery,
                   const QString& icon = {})
    {
        // AddDevice answers with the new device's object path as its first argument; it is kept
        // for the battery and icon calls that address that device.
        const QDBusMessage added =
            m_bus.call(bluez, QStringLiteral("/"), bluezMock, QStringLiteral("AddDevice"),
                       {QStringLiteral("hci0"), address, alias});
        ASSERT_EQ(added.type(), QDBusMessage::ReplyMessage) << added.errorMessage().toStdString();
        const QString path = added.arguments().value(0).toString();
        if (connected) {
            ASSERT_EQ(m_bus
                          .call(bluez, QStringLiteral("/"), bluezMock, QStringLiteral("ConnectDevice"),
                                {QStringLiteral("hci0"), address})
                          .type(),
                      QDBusMessage::ReplyMessage);
        }
        // The percentage is sent as an unsigned byte inside a variant and added as a new
        // Percentage property of org.bluez.Battery1, so a negative battery adds no battery
        // interface at all.
        if (battery >= 0) {
            ASSERT_EQ(m_bus
                          .call(bluez, path, mockInterface, QStringLiteral("AddProperty"),
                                {QStringLiteral("org.bluez.Battery1"), QStringLiteral("Percentage"),
                                 QVariant::fromValue(QDBusVariant(QVariant::fromValue(uchar(battery))))})
                          .type(),
                      QDBusMessage::ReplyMessage);
        }
        // An empty icon leaves the device's Icon property untouched; otherwise Device1's Icon is
        // replaced through UpdateProperties.
        if (!icon.isEmpty()) {
            const QVariantMap properties{{QStringLiteral("Icon"), icon}};
            ASSERT_EQ(m_bus
                          .call(bluez, path, mockInterface, QStringLiteral("UpdateProperties"),
                                {QStringLiteral("org.bluez.Device1"), properties})
                          .type(),
                      QDBusMessage::ReplyMessage);
        }
    }

    // Spins the event loop for up to 10 s until the report's callback has stored its answer. On
    // timeout the expectation fails and an empty list is returned.
    QList<platform::BluetoothReportDevice> fetch(platform::BluezBluetoothReport& report)
    {
        std::optional<QList<platform::BluetoothReportDevice>> devices;
        report.fetch([&](QList<platform::BluetoothReportDevice> answer) { devices = answer; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return devices.has_value(); }, 10000));
        return devices.value_or(QList<platform::BluetoothReportDevice>());
    }

    MockSystemBus m_bus;
    FakeClock m_clock;
};

TEST_F(BluetoothMonitorBluezTest, ListsConnectedDevicesWithABatteryEachByItsAddress)
{
    startBluez();
    addDevice(QStringLiteral("11:22:33:44:55:01"), QStringLiteral("Keyboard K380"), true, 70,
              QStringLiteral("input-keyboard"));
    addDevice(QStringLiteral("11:22:33:44:55:02"), QStringLiteral("Keyboard K380"), true, 20);
    addDevice(QStringLiteral("11:22:33:44:55:03"), QStringLiteral("Headset"), true, -1,
              QStringLiteral("audio-headset"));
    addDevice(QStringLiteral("11:22:33:44:55:04"), QStringLiteral("Mouse"), false, 50,
              QStringLiteral("input-mouse"));
    addDevice(QStringLiteral("11:22:33:44:55:05"), QStringLiteral("AirPods Pro"), true, 100,
              QStringLiteral("audio-headphones"));

    platform::BluezBluetoothReport report(m_bus.connection());
    // The widget check always answers yes, so the monitor fetches at once and stops loading when
    // that report has been applied.
    BluetoothMonitor monitor(m_clock, report, [] { return true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.isLoading(); }, 10000));

    // Device 03 has no battery and 04 is not connected, so both are missing, while the two K380s
    // stay two devices by address. AirPods Pro sorts before Keyboard, and its name gives
    // airpodspro over its headphones icon. Device 02, with no icon, falls back to headphones.
    const QList<BluetoothDevice> expected{
        {QStringLiteral("11:22:33:44:55:05"), QStringLiteral("AirPods Pro"), 100,
         QStringLiteral("airpodspro")},
        {QStringLiteral("11:22:33:44:55:01"), QStringLiteral("Keyboard K380"), 70,
         QStringLiteral("keyboard")},
        {QStringLiteral("11:22:33:44:55:02"), QStringLiteral("Keyboard K380"), 20,
         QStringLiteral("headphones")},
    };
    EXPECT_EQ(monitor.devices(), expected);
}

// With no org.bluez peer on the bus the fetch still answers, with an empty list. The same report
// then finds the service once it is started, and answers empty again once the template is stopped.
TEST_F(BluetoothMonitorBluezTest, NoBluetoothServiceGivesAnEmptyReport)
{
    platform::BluezBluetoothReport report(m_bus.connection());
    EXPECT_TRUE(fetch(report).isEmpty());

    startBluez();
    addDevice(QStringLiteral("11:22:33:44:55:06"), QStringLiteral("Speaker"), true, 40);
    EXPECT_EQ(fetch(report).size(), 1);
    ASSERT_TRUE(m_bus.stopTemplates(bluez));
    EXPECT_TRUE(fetch(report).isEmpty());
}

} // namespace
} // namespace orvik::test
