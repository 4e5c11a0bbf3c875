// Wi-Fi of the quick toggles against a real NetworkManager peer: python-dbusmock's
// networkmanager template on a private system bus.
#include "FakeAppearance.h"
#include "FakeClock.h"
#include "FakeDisplayPower.h"
#include "MockSystemBus.h"
#include "RecordingScriptRunner.h"
#include "platform/linux/dbus/NetworkManagerWiFi.h"
#include "widgets/QuickToggles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusVariant>
#include <QTest>

namespace orvik::test {
namespace {

// The bus name and manager path of NetworkManager, and the interface of dbusmock's own control
// methods such as AddWiFiDevice.
const QString networkManager = QStringLiteral("org.freedesktop.NetworkManager");
const QString managerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

class QuickTogglesNetworkManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test is skipped, not failed, where dbusmock is not available. A private system bus
        // is then started for each test.
        if (!MockSystemBus::dbusmockAvailable())
            GTEST_SKIP() << "python3-dbusmock is not installed for /usr/bin/python3";
        ASSERT_TRUE(m_bus.start());
    }

    void startNetworkManager()
    {
        // NetworkManager is started only when a test asks for it, so the first test can read Wi-Fi
        // power with no NetworkManager on the bus.
        ASSERT_TRUE(m_bus.startTemplate(QStringLiteral("networkmanager"), networkManager));
    }

    void addDevice(const QString& method, const QString& name, const QString& interface)
    {
        // The mock adds a device from a name, an interface name and the number 100, and replies
        // with an error if it cannot.
        const QDBusMessage reply =
            m_bus.call(networkManager, managerPath, mockInterface, method, {name, interface, 100});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }

    bool wirelessEnabled()
    {
        const QDBusMessage reply =
            m_bus.call(networkManager, managerPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                       QStringLiteral("Get"), {networkManager, QStringLiteral("WirelessEnabled")});
        // Properties.Get answers with a variant. A reply without arguments converts to false.
        return qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant().toBool();
    }

    MockSystemBus m_bus;
};

TEST_F(QuickTogglesNetworkManagerTest, OnlyAWiFiDeviceMakesWiFi)
{
    platform::NetworkManagerWiFi wifi(m_bus.connection());
    // Waits up to 10 s for the asynchronous answer. The outer optional records whether the
    // callback ran, and the inner one is the answer, where nullopt means no Wi-Fi. On timeout it
    // returns false, so the nullopt and true expectations fail.
    const auto read = [&] {
        std::optional<std::optional<bool>> power;
        wifi.readPower([&](std::optional<bool> answer) { power = answer; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return power.has_value(); }, 10000));
        return power.value_or(std::optional<bool>(false));
    };
    EXPECT_EQ(read(), std::nullopt) << "no NetworkManager";
    startNetworkManager();
    EXPECT_EQ(read(), std::nullopt) << "no device";
    addDevice(QStringLiteral("AddEthernetDevice"), QStringLiteral("ethernet0"), QStringLiteral("eth0"));
    EXPECT_EQ(read(), std::nullopt) << "only Ethernet";
    addDevice(QStringLiteral("AddWiFiDevice"), QStringLiteral("wifi0"), QStringLiteral("wlan0"));
    EXPECT_EQ(read(), std::optional<bool>(true));

    wifi.setPower(false);
    // setPower is asynchronous, so the test polls the mock's WirelessEnabled until it turns false.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wirelessEnabled(); }, 10000));
    EXPECT_EQ(read(), std::optional<bool>(false));

    // A disconnected bus answers too: no Wi-Fi.
    platform::NetworkManagerWiFi unconnected(QDBusConnection(QStringLiteral("no-such-connection")));
    std::optional<std::optional<bool>> power;
    unconnected.readPower([&](std::optional<bool> answer) { power = answer; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return power.has_value(); }, 10000));
    EXPECT_EQ(*power, std::nullopt);
}

TEST_F(QuickTogglesNetworkManagerTest, TheWiFiButtonSwitchesNetworkManagerAndTheTileFollows)
{
    startNetworkManager();
    addDevice(QStringLiteral("AddWiFiDevice"), QStringLiteral("wifi0"), QStringLiteral("wlan0"));
    FakeClock clock;
    RecordingScriptRunner scripts(false);
    FakeAppearance appearance;
    FakeDisplayPower displays;
    platform::NetworkManagerWiFi wifi(m_bus.connection());
    // The last argument tells the toggles the widget is present, so Wi-Fi is read.
    QuickToggles toggles(clock, scripts, appearance, wifi, displays, [] { return true; });

    toggles.toggleWiFi();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wirelessEnabled(); }, 10000));
    // The tile takes up the new state only at the refresh the toggle schedules after
    // refreshSoonDelayMs. That read goes over D-Bus, so the test waits for it.
    clock.advance(QuickToggles::refreshSoonDelayMs);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !toggles.isWiFiOn(); }, 10000));

    toggles.toggleWiFi();
    ASSERT_TRUE(QTest::qWaitFor([&] { return wirelessEnabled(); }, 10000));
    clock.advance(QuickToggles::refreshSoonDelayMs);
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggles.isWiFiOn(); }, 10000));
}

} // namespace
} // namespace orvik::test
