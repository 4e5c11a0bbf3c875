// What the log says of notes a notification server on a private session bus does not take.
#include "ChildProcess.h"
#include "LogCapture.h"
#include "QtGTestPrinters.h"

#include "platform/linux/dbus/DBusNotifications.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTest>

#include <optional>

namespace orvik::test {
namespace {

// The well-known name that DBusNotifications sends its notes to.
const QString serverName = QStringLiteral("org.freedesktop.Notifications");

// A notification server that answers every call its own way.
class Server final : public QDBusVirtualObject {
public:
    // silent leaves every call unanswered; refusing answers each one with an error.
    enum class Way { silent, refusing };
    explicit Server(Way way)
        : m_way(way)
    {}

    // Counts every call and claims every message as handled, so the silent way sends no reply at
    // all.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        ++calls;
        if (m_way == Way::refusing)
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.Notifications.Error.Full"),
                                         QStringLiteral("too many notes")));
        // Silent: the call is held and never answered.
        return true;
    }
    // No introspection data is given; the notes are sent without it.
    QString introspect(const QString&) const override { return {}; }

    int calls = 0;

private:
    Way m_way;
};

// Two named connections to one private bus play client and server. The server side is registered
// per test through serve.
class DBusNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts the private session bus; its address is then used for both connections.
        ASSERT_TRUE(m_session.start());
        const QString address = QString::fromUtf8(m_session.address());
        ASSERT_TRUE(QDBusConnection::connectToBus(address, QStringLiteral("notes-client")).isConnected());
        ASSERT_TRUE(QDBusConnection::connectToBus(address, QStringLiteral("notes-server")).isConnected());
        // Notes wait half a second for their answer here.
        m_notifications.emplace(QDBusConnection(QStringLiteral("notes-client")), 500);
    }
    // Both connections are dropped so the next test can open connections with the same names on a
    // new bus.
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("notes-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("notes-server"));
    }
    static QDBusConnection server() { return QDBusConnection(QStringLiteral("notes-server")); }
    // Puts the object at the standard path and then claims the name, so a note sent to the name
    // reaches handleMessage.
    void serve(Server& object)
    {
        ASSERT_TRUE(
            server().registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &object));
        ASSERT_TRUE(server().registerService(serverName));
    }

    DbusSession m_session;
    // Held in an optional so it can be built in SetUp, after the client connection exists.
    std::optional<platform::DBusNotifications> m_notifications;
    // Captures the warnings the tests compare.
    LogCapture m_log;
};

// Each case is said once, however many notes meet it: the first note's words are checked, the
// second note must add none.
TEST_F(DBusNotificationsTest, ASilentServerIsNotSaidToRefuse)
{
    Server silent(Server::Way::silent);
    serve(silent);
    m_notifications->post(QStringLiteral("Focus session done"), QStringLiteral("Take a break."));
    // With the 500 ms answer time, the warning comes once that wait runs out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_log.warnings().isEmpty(); }, 5000));
    EXPECT_EQ(m_log.warnings(), QStringList{QStringLiteral(
                                    "The notification server (org.freedesktop.Notifications) gave no answer "
                                    "to a note within 0.5 s: it may not have been shown.")});
    // The silent server saw exactly one call.
    EXPECT_EQ(silent.calls, 1);
    m_notifications->post(QStringLiteral("Break's over"), QString());
    // Waits one second, twice the answer time, so a second warning would have been logged by now.
    QTest::qWait(1000);
    EXPECT_EQ(silent.calls, 2);
    EXPECT_EQ(m_log.warnings().size(), 1);
}

TEST_F(DBusNotificationsTest, EachOtherWayANoteIsNotTakenIsSaidAsItIs)
{
    const struct {
        const char* name;
        // Cases run in order on one client, and each starts with a cleared log.
        std::optional<Server::Way> server; // none: nobody owns the name
        bool leavesWhileANoteWaits;
        QString said;
    } cases[] = {
        {"a server that refuses", Server::Way::refusing, false,
         QStringLiteral(
             "The notification server (org.freedesktop.Notifications) refused a note: too many notes "
             "(org.freedesktop.Notifications.Error.Full)")},
        {"no server", std::nullopt, false,
         QStringLiteral("There is no notification server (org.freedesktop.Notifications) on the session bus: "
                        "notes are not shown.")},
        {"a server that leaves while a note waits", Server::Way::silent, true,
         QStringLiteral("The notification server (org.freedesktop.Notifications) did not answer a note: ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Server> object;
        if (c.server) {
            // Each case gets a fresh server object, so the refusing and silent ways do not carry
            // over.
            object = std::make_unique<Server>(*c.server);
            serve(*object);
        }
        m_log.clear();
        m_notifications->post(QStringLiteral("Focus session done"), QStringLiteral("Take a break."));
        if (c.leavesWhileANoteWaits) {
            // The server leaves only once it holds the note, so the note is pending when the
            // connection drops.
            ASSERT_TRUE(QTest::qWaitFor([&] { return object->calls == 1; }, 5000));
            QDBusConnection::disconnectFromBus(QStringLiteral("notes-server"));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_log.warnings().isEmpty(); }, 5000));
        ASSERT_EQ(m_log.warnings().size(), 1);
        // Only the start of the line is checked; in the leaving case the rest of the text depends
        // on the error the client gets.
        EXPECT_TRUE(m_log.warnings().first().startsWith(c.said)) << m_log.warnings().first().toStdString();
        // After the leaving case the server connection is gone; otherwise the name and object are
        // dropped so the next case starts with no owner, which the "no server" case needs.
        if (server().isConnected()) {
            server().unregisterService(serverName);
            server().unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        }
    }
}

} // namespace
} // namespace orvik::test
