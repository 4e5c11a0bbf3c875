// The appearance read and followed from the desktop's colour-scheme setting (GSettings with the
// key-file back end in a private home) and from a desktop portal (python-dbusmock) on a
// private session bus.
#include "platform/linux/dbus/PortalAppearance.h"
#include "ChildProcess.h"
#include "MockSystemBus.h"
#include "platform/linux/dbus/ColorSchemeSetting.h"
#include "platform/linux/gio/GLibIncludes.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

namespace orvik::test {
namespace {

// The variable is set during static initialisation, so it is in place before any GSettings object
// is made in the process. The bool only forces that lambda to run.
const bool keyfileSettings = [] {
    qputenv("GSETTINGS_BACKEND", "keyfile");
    return true;
}();

const QString portalName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");

class PortalAppearanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!platform::ColorSchemeSetting::hasSetting())
            GTEST_SKIP() << "the org.gnome.desktop.interface schema is not installed";
        ASSERT_TRUE(m_session.start());
        // A UUID-based name gives every test a new connection, which TearDown disconnects by the
        // same name.
        m_connectionName =
            QStringLiteral("portal-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        ASSERT_TRUE(QDBusConnection::connectToBus(QString::fromUtf8(m_session.address()), m_connectionName)
                        .isConnected());
        // Each test starts from the light setting, so the first answer readDark gets is known.
        ASSERT_TRUE(platform::ColorSchemeSetting::setDark(false));
    }
    void TearDown() override
    {
        m_portal.stop();
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
    // This looks up the test's connection by its name rather than keeping a copy in the fixture.
    QDBusConnection bus() const { return QDBusConnection(m_connectionName); }

    DbusSession m_session;
    ChildProcess m_portal;
    QString m_connectionName;
};

// What the appearance answers, once it has.
bool readDark(platform::Appearance& appearance)
{
    // The answer may come through the callback later, so the function polls for up to 5 s. If no
    // answer comes, the expectation fails and false is returned.
    std::optional<bool> dark;
    appearance.readDark([&](bool answer) { dark = answer; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return dark.has_value(); }, 5000));
    return dark.value_or(false);
}

TEST_F(PortalAppearanceTest, WithoutAPortalTheSettingIsReadAndItsChangesAnnounced)
{
    platform::PortalAppearance appearance(bus());
    QSignalSpy changed(&appearance, &platform::Appearance::changed);
    EXPECT_FALSE(readDark(appearance));

    ASSERT_TRUE(platform::ColorSchemeSetting::setDark(true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return changed.size() > 0; }, 5000));
    EXPECT_TRUE(readDark(appearance));
}

// Which look the setting asks for: "default" asks for none, which reads as not dark.
TEST_F(PortalAppearanceTest, TheSettingAsksForADarkALightOrNoLook)
{
    platform::PortalAppearance appearance(bus());
    const struct {
        const char* value;
        std::optional<bool> dark;
    } cases[] = {{"prefer-dark", true}, {"prefer-light", false}, {"default", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The value is written and synced before the appearance reads it; the settings object is
        // released each round.
        GSettings* settings = g_settings_new(platform::ColorSchemeSetting::schemaId.toUtf8().constData());
        ASSERT_TRUE(g_settings_set_string(settings, "color-scheme", c.value));
        g_settings_sync();
        g_object_unref(settings);
        // The outer optional tells "no answer yet" apart from the answer "no preference", which is
        // nullopt.
        std::optional<std::optional<bool>> preference;
        appearance.readPreference([&](std::optional<bool> answer) { preference = answer; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return preference.has_value(); }, 5000));
        EXPECT_EQ(*preference, c.dark);
        // A nullopt preference never equals true, so "default" is expected to read as not dark.
        EXPECT_EQ(readDark(appearance), c.dark == true);
    }
}

TEST_F(PortalAppearanceTest, ThePortalsColorSchemeSignalIsAnnounced)
{
    if (!MockSystemBus::dbusmockAvailable())
        GTEST_SKIP() << "python3-dbusmock is not installed for /usr/bin/python3";
    // The dbusmock child inherits this address, so it serves the portal on the private session
    // bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_session.address());
    ASSERT_TRUE(m_portal.start("/usr/bin/python3",
                               {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"),
                                portalName, portalPath, portalSettings}));
    // The wait lasts up to 20 s, since the Python mock can be slow to take its name. interface()
    // is checked for null before it is used.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bus().interface() && bus().interface()->isServiceRegistered(portalName).value(); },
        20000));

    platform::PortalAppearance appearance(bus());
    QSignalSpy changed(&appearance, &platform::Appearance::changed);
    // The mock's EmitSignal sends SettingChanged from the portal with signature ssv. A failing
    // ASSERT here only returns from the lambda.
    const auto emitSetting = [&](const QString& nameSpace, const QString& key) {
        QDBusMessage message = QDBusMessage::createMethodCall(portalName, portalPath,
                                                              QStringLiteral("org.freedesktop.DBus.Mock"),
                                                              QStringLiteral("EmitSignal"));
        message.setArguments({portalSettings, QStringLiteral("SettingChanged"), QStringLiteral("ssv"),
                              QVariant::fromValue(QVariantList{nameSpace, key, 1u})});
        const QDBusMessage reply = bus().call(message, QDBus::Block, 10000);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    };
    // The first signal is for another namespace and must not be announced. Only the colour-scheme
    // one counts.
    emitSetting(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("gtk-theme"));
    emitSetting(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() > 0; }, 5000));
    // The 200 ms wait after the first announcement lets a second one arrive, so an extra
    // announcement for the gtk-theme key would make the count 2.
    QTest::qWait(200);
    EXPECT_EQ(changed.size(), 1);
}

} // namespace
} // namespace orvik::test
