// The notification at the end of a phase, received by a real notification server on the
// private session bus (python-dbusmock's notification daemon, which records every call).
#include "DBusMockService.h"
#include "FakeClock.h"
#include "FakeSounds.h"
#include "platform/linux/dbus/DBusNotifications.h"
#include "widgets/PomodoroTimer.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTest>

namespace orvik::test {
namespace {

// The notification server's well-known bus name and object path. The mock is started under both,
// and GetCalls is sent to them.
const QString serverName = QStringLiteral("org.freedesktop.Notifications");
const QString serverPath = QStringLiteral("/org/freedesktop/Notifications");

// One call the mock recorded: the method name, plus its arguments unwrapped from their D-Bus
// variants. The timestamp that comes with each call is read and dropped.
struct ReceivedCall {
    QString method;
    QVariantList arguments;
};

// The calls the mock server has received so far.
QList<ReceivedCall> receivedCalls() {
    // Asks the mock for its call log and blocks for at most 1.5 s. The decoding below reads the
    // reply as an array of structures, each holding a timestamp, a method name and an array of
    // variants.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(serverName, serverPath, QStringLiteral("org.freedesktop.DBus.Mock"),
                                       QStringLiteral("GetCalls")),
        QDBus::Block, 1500);
    QList<ReceivedCall> calls;
    // An error reply, a timeout or an empty reply gives an empty list, so the qWaitFor polls below
    // simply ask again.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return calls;
    const QDBusArgument array = reply.arguments().first().value<QDBusArgument>();
    array.beginArray();
    while (!array.atEnd()) {
        ReceivedCall call;
        quint64 timestamp = 0;
        array.beginStructure();
        // The fields must be read in the order the structure holds them, timestamp before method;
        // otherwise the method name would be read from the wrong field.
        array >> timestamp >> call.method;
        array.beginArray();
        while (!array.atEnd()) {
            QDBusVariant argument;
            array >> argument;
            call.arguments.append(argument.variant());
        }
        array.endArray();
        array.endStructure();
        calls.append(call);
    }
    array.endArray();
    return calls;
}

// Each call sends a fresh GetCalls, so a polling lambda sees Notify calls as soon as the server
// has recorded them.
QList<ReceivedCall> notifyCalls() {
    QList<ReceivedCall> notify;
    for (const ReceivedCall& call : receivedCalls()) {
        if (call.method == QLatin1String("Notify"))
            notify.append(call);
    }
    return notify;
}

class PomodoroTimerIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // If the template does not come up, the assertion ends the test before its body runs.
        ASSERT_TRUE(m_server.startTemplate(QStringLiteral("notification_daemon"), serverName, serverPath))
            << "the mock notification server did not appear on the session bus";
    }

    DBusMockService m_server;
    FakeClock m_clock;
    FakeSounds m_sounds;
    // Members are built before SetUp, so this notifier exists before the mock server is started;
    // the test body only uses it afterwards.
    platform::DBusNotifications m_notifications{QDBusConnection::sessionBus()};
};

TEST_F(PomodoroTimerIntegrationTest, EachPhaseEndReachesTheNotificationServer) {
    // Lengths{1, 2} gives a 1-minute focus phase and a 2-minute break, hence the advances of 60000
    // and 120000 ms below.
    PomodoroTimer timer(m_clock, m_sounds, m_notifications, [] { return PomodoroTimer::Lengths{1, 2}; });

    timer.toggle();
    m_clock.advance(60000); // the focus phase ends
    // Notify travels over the bus, so the test polls for up to 5 s until the server has recorded
    // it.
    ASSERT_TRUE(QTest::qWaitFor([] { return notifyCalls().size() == 1; }, 5000));
    // A finished phase leaves the timer stopped, so the break has to be started by hand.
    timer.toggle();
    m_clock.advance(120000); // and then the break
    ASSERT_TRUE(QTest::qWaitFor([] { return notifyCalls().size() == 2; }, 5000));

    const QList<ReceivedCall> calls = notifyCalls();
    const struct {
        const char* summary;
        const char* body;
    } expected[] = {
        {"Focus session done 🎉", "Take a short break. Click Pomodoro to start it."},
        {"Break's over", "Ready for another focus session."},
    };
    for (int i = 0; i < 2; ++i) {
        const QVariantList& arguments = calls[i].arguments;
        // Notify takes eight arguments: app name, replaces id, icon, summary, body, actions, hints
        // and expire timeout. The icon, actions and hints are not checked.
        ASSERT_EQ(arguments.size(), 8);
        EXPECT_EQ(arguments[0].toString(), QStringLiteral("Orvik"));
        EXPECT_EQ(arguments[1].toUInt(), 0u); // a new notification each time
        EXPECT_EQ(arguments[3].toString(), QString::fromUtf8(expected[i].summary));
        EXPECT_EQ(arguments[4].toString(), QString::fromUtf8(expected[i].body));
        // An expire timeout of -1 leaves the display time to the server.
        EXPECT_EQ(arguments[7].toInt(), -1);
    }
    EXPECT_EQ(m_sounds.played(), (QStringList{QStringLiteral("Glass"), QStringLiteral("Glass")}));
}

} // namespace
} // namespace orvik::test
