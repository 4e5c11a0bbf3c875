/*
 * Tests how MprisPlayers::state reads a player's properties over a private dbus-daemon. Each test
 * serves a ScriptedPlayer on its own server connection, and the player answers GetAll with a reply
 * the test builds. A client connection then asks for that player's state, waiting up to 5 s. The
 * player runs on a thread of its own because the read blocks the client's thread until the answer
 * comes. One daemon is shared by the whole suite. Each test connects under names numbered by its
 * round. A reply map of the wrong signature must give no state at all. Metadata of the wrong
 * signature only clears hasTrack.
 */
#include "platform/linux/dbus/MprisPlayers.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QThread>

#include <functional>
#include <memory>

namespace orvik::platform {
namespace {

const QString playerName = QStringLiteral("org.mpris.MediaPlayer2.peer");

// A player that answers the properties call with whatever the test builds, in a thread of its
// own so the blocking calls of the code under test can be answered.
class ScriptedPlayer : public QDBusVirtualObject {
public:
    explicit ScriptedPlayer(std::function<QVariant()> answer)
        : m_answer(std::move(answer))
    {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Any member other than GetAll is left unhandled, so only the properties call is scripted.
        if (message.member() != QLatin1String("GetAll"))
            return false;
        // The reply carries whatever m_answer returns as its single argument, so a test can send
        // maps that no well-behaved player would.
        connection.send(message.createReply(m_answer()));
        return true;
    }

private:
    std::function<QVariant()> m_answer;
};

// A map whose keys are integers: a signature no player property map has.
QVariant integerKeyedMap()
{
    // The map is built by hand as a QDBusArgument so that its wire signature is a{is}. A
    // QVariantMap always goes out as a{sv}, so it could not carry this signature.
    QDBusArgument map;
    map.beginMap(QMetaType::fromType<int>(), QMetaType::fromType<QString>());
    map.beginMapEntry();
    map << 7 << QStringLiteral("seven");
    map.endMapEntry();
    map.endMap();
    return QVariant::fromValue(map);
}

// A map of strings to strings: the right key type but values that are not variants.
QVariant stringToStringMap()
{
    // This gives signature a{ss}, with string keys and string values where a player's map holds
    // variants.
    QDBusArgument map;
    map.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    map.beginMapEntry();
    map << QStringLiteral("PlaybackStatus") << QStringLiteral("Playing");
    map.endMapEntry();
    map.endMap();
    return QVariant::fromValue(map);
}

class MprisPlayersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The daemon starts once for the suite. If it fails to start, s_bus stays null and SetUp
        // skips every test.
        s_bus = new test::DbusSession;
        if (!s_bus->start()) {
            delete s_bus;
            s_bus = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_bus;
        s_bus = nullptr;
    }

    void SetUp() override
    {
        if (!s_bus)
            GTEST_SKIP() << "dbus-daemon could not start";
        // The round number goes into both connection names, so each test connects under names no
        // earlier test used.
        ++s_round;
        m_client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromUtf8(s_bus->address()), clientName()));
        ASSERT_TRUE(m_client->isConnected());
    }
    void TearDown() override
    {
        // The name and object are given up before the server connection is dropped and
        // disconnected.
        if (m_server) {
            m_server->unregisterService(playerName);
            m_server->unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
        }
        m_server.reset();
        m_client.reset();
        QDBusConnection::disconnectFromBus(clientName());
        QDBusConnection::disconnectFromBus(serverName());
        // The thread stops only after the server connection is gone. The player is deleted last,
        // once the thread it was moved to has finished.
        if (m_thread) {
            m_thread->quit();
            m_thread->wait();
        }
        m_player.reset();
    }

    void servePlayer(std::function<QVariant()> answer)
    {
        // The thread is started before the player moves onto it. That way the player's handler
        // runs there while the client's thread blocks in state().
        m_thread = std::make_unique<QThread>();
        m_thread->start();
        m_player = std::make_unique<ScriptedPlayer>(std::move(answer));
        m_player->moveToThread(m_thread.get());
        m_server = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromUtf8(s_bus->address()), serverName()));
        ASSERT_TRUE(
            m_server->registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), m_player.get()));
        ASSERT_TRUE(m_server->registerService(playerName));
    }

    // A fresh MprisPlayers is made on the client connection for each read, and it waits at most 5
    // s for the player's answer.
    std::optional<MprisPlayerState> state() const
    {
        return MprisPlayers(*m_client).state(playerName, QDeadlineTimer(5000));
    }

    static QString clientName() { return QStringLiteral("mpris-client-%1").arg(s_round); }
    static QString serverName() { return QStringLiteral("mpris-peer-%1").arg(s_round); }

    static inline test::DbusSession* s_bus = nullptr;
    static inline int s_round = 0;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<ScriptedPlayer> m_player;
    std::unique_ptr<QDBusConnection> m_server;
    std::unique_ptr<QDBusConnection> m_client;
};

TEST_F(MprisPlayersTest, ReadsAWellFormedPlayer)
{
    servePlayer([] {
        const QVariantMap metadata{
            {QStringLiteral("xesam:title"), QStringLiteral("Song")},
            {QStringLiteral("xesam:artist"), QStringList{QStringLiteral("A"), QStringLiteral("B")}},
        };
        return QVariant(QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")},
                                    {QStringLiteral("Metadata"), metadata}});
    });
    const auto read = state();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->playbackStatus, QStringLiteral("Playing"));
    EXPECT_TRUE(read->hasTrack);
    EXPECT_EQ(read->title, QStringLiteral("Song"));
    EXPECT_EQ(read->artists, QStringList({QStringLiteral("A"), QStringLiteral("B")}));
}

// A peer owns the player's name and may answer with maps of any signature; reading them as
// string-to-variant maps would take integers for string pointers.
TEST_F(MprisPlayersTest, MapsOfOtherSignaturesAreNotRead)
{
    servePlayer([] { return integerKeyedMap(); });
    // A key type other than string makes the whole reply unreadable, so no state is given.
    EXPECT_EQ(state(), std::nullopt);
}

TEST_F(MprisPlayersTest, PropertiesThatAreNotVariantsAreNotRead)
{
    servePlayer([] { return stringToStringMap(); });
    EXPECT_EQ(state(), std::nullopt);
}

TEST_F(MprisPlayersTest, MetadataOfAnotherSignatureCountsAsNoTrack)
{
    // The status is still read when only Metadata has the wrong signature.
    servePlayer([] {
        return QVariant(QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Paused")},
                                    {QStringLiteral("Metadata"), integerKeyedMap()}});
    });
    const auto read = state();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->playbackStatus, QStringLiteral("Paused"));
    EXPECT_FALSE(read->hasTrack);
    EXPECT_TRUE(read->title.isEmpty());
}

} // namespace
} // namespace orvik::platform
