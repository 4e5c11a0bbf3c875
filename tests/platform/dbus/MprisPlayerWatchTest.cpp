// The watch of every media player on a private bus: players served by the test on connections of
// their own come, change, stop answering and go, and the player to show is chosen among them.
#include "platform/linux/dbus/MprisPlayerWatch.h"

#include "ChildProcess.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <csignal>
#include <memory>

namespace orvik::platform {
namespace {

using Player = MprisPlayerWatch::Player;

Player player(const char* name, const char* status, qint64 playingSince, qint64 lastActive,
              bool answering = true)
{
    Player p;
    p.busName = QString::fromLatin1(name);
    p.state.playbackStatus = QString::fromLatin1(status);
    p.state.hasTrack = true;
    p.state.title = QStringLiteral("Song");
    p.answering = answering;
    p.playingSince = playingSince;
    p.lastActive = lastActive;
    return p;
}

TEST(MprisPlayerWatchChoiceTest, APlayingPlayerComesFirstElseTheOneActiveLast)
{
    const struct {
        const char* name;
        QList<Player> players; // in name order, as the watch gives them
        const char* shown;
    } cases[] = {
        {"none", {}, nullptr},
        {"a stopped player shows nothing", {player("a", "Stopped", -1, 50)}, nullptr},
        {"a player not answering shows nothing", {player("a", "Playing", 10, 50, false)}, nullptr},
        {"playing before paused, whatever the names",
         {player("a.tab", "Paused", -1, 90), player("b.stopped", "Stopped", -1, 0),
          player("mpv", "Playing", 0, 95)},
         "mpv"},
        {"of two playing, the one that began last",
         {player("a", "Playing", 40, 99), player("b", "Playing", 70, 99)},
         "b"},
        {"of two found playing, the first by name",
         {player("a", "Playing", 0, 99), player("b", "Playing", 0, 99)},
         "a"},
        {"none playing: the one that played or paused last",
         {player("a", "Paused", -1, 30), player("b", "Paused", -1, 60), player("c", "Paused", -1, 0)},
         "b"},
        {"none ever active: the first by name",
         {player("a", "Paused", -1, 0), player("b", "Paused", -1, 0)},
         "a"},
    };
    for (const auto& c : cases) {
        const std::optional<Player> shown = MprisPlayerWatch::mostRecent(c.players);
        if (c.shown)
            EXPECT_EQ(shown ? shown->busName : QString(), QString::fromLatin1(c.shown)) << c.name;
        else
            EXPECT_FALSE(shown) << c.name;
    }
}

// A player of the test's own, on a connection of its own (so the bus reports its owner), served
// on a thread of its own.
class ServedPlayer : public QDBusVirtualObject {
public:
    ServedPlayer(const QByteArray& address, const QString& name, const QString& status, const QString& title,
                 bool deaf = false)
        : m_name(name)
        , m_status(status)
        , m_title(title)
        , m_connectionName(QStringLiteral("served-") + name)
        , m_deaf(deaf)
    {
        m_thread.start();
        moveToThread(&m_thread);
        m_connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromUtf8(address), m_connectionName));
        m_connection->registerVirtualObject(MprisPlayers::objectPath, this);
        m_connection->registerService(m_name);
    }
    ~ServedPlayer() override { leave(); }

    // From now on questions are taken and never answered.
    void goDeaf() { m_deaf = true; }
    // Announces a new playback status, as players do.
    void announce(const QString& status)
    {
        QDBusMessage signal = QDBusMessage::createSignal(MprisPlayers::objectPath,
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        signal << MprisPlayers::playerInterface << QVariantMap{{QStringLiteral("PlaybackStatus"), status}}
               << QStringList();
        m_connection->send(signal);
    }
    void leave()
    {
        if (!m_connection)
            return;
        m_connection->unregisterService(m_name);
        m_connection->unregisterObject(MprisPlayers::objectPath);
        m_connection.reset();
        QDBusConnection::disconnectFromBus(m_connectionName);
        m_thread.quit();
        m_thread.wait();
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("GetAll"))
            return false;
        if (m_deaf)
            return true; // taken, and left open
        const QVariantMap metadata{{QStringLiteral("xesam:title"), m_title}};
        connection.send(message.createReply(QVariant(QVariantMap{{QStringLiteral("PlaybackStatus"), m_status},
                                                                 {QStringLiteral("Metadata"), metadata}})));
        return true;
    }

private:
    QString m_name;
    QString m_status;
    QString m_title;
    QString m_connectionName;
    std::atomic<bool> m_deaf;
    QThread m_thread;
    std::unique_ptr<QDBusConnection> m_connection;
};

class MprisPlayerWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_bus.start())
            GTEST_SKIP() << "dbus-daemon could not start";
        m_client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QString::fromUtf8(m_bus.address()), QStringLiteral("watch-client")));
        ASSERT_TRUE(m_client->isConnected());
    }
    void TearDown() override
    {
        m_client.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("watch-client"));
    }
    // A player that is `deaf` never answers, not even the first question, which may come as soon
    // as its name is taken.
    std::unique_ptr<ServedPlayer> serve(const char* name, const char* status, const char* title,
                                        bool deaf = false)
    {
        return std::make_unique<ServedPlayer>(m_bus.address(),
                                              QStringLiteral("org.mpris.MediaPlayer2.") + QLatin1String(name),
                                              QString::fromLatin1(status), QString::fromLatin1(title), deaf);
    }
    // The player of that name as the watch knows it now.
    static std::optional<Player> known(const MprisPlayerWatch& watch, const char* name)
    {
        for (const Player& p : watch.players(QDeadlineTimer(5000))) {
            if (p.busName == QStringLiteral("org.mpris.MediaPlayer2.") + QLatin1String(name))
                return p;
        }
        return std::nullopt;
    }

    test::DbusSession m_bus;
    std::unique_ptr<QDBusConnection> m_client;
};

TEST_F(MprisPlayerWatchTest, PlayersAreFollowedAsTheyComeChangeStopAnsweringAndGo)
{
    auto early = serve("early", "Paused", "Early");
    // A question runs out after 4 s: long beside an answer, even on a loaded machine running
    // under the sanitizers.
    constexpr int questionMs = 4000;
    MprisPlayerWatch watch(*m_client, questionMs);
    // Counted on this thread, as the dock's receivers take it.
    QObject receiver;
    int announced = 0;
    QObject::connect(&watch, &MprisPlayerWatch::changed, &receiver, [&] { ++announced; });
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return known(watch, "early") && known(watch, "early")->answering; }, 10000))
        << "a player there before the watch began";
    EXPECT_EQ(known(watch, "early")->state.title, QStringLiteral("Early"));
    EXPECT_EQ(known(watch, "early")->lastActive, 0) << "found paused: not active yet";

    // One that comes later, and one that never answers: the first is known long before the
    // second's question runs out.
    auto deaf = serve("aaa.deaf", "Playing", "Deaf", /*deaf=*/true);
    QElapsedTimer since;
    since.start();
    auto late = serve("late", "Playing", "Late");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return known(watch, "late") && known(watch, "late")->answering; }, 10000));
    EXPECT_LT(since.elapsed(), questionMs) << "the late player waited for the deaf one";
    EXPECT_EQ(known(watch, "late")->playingSince, 0) << "found playing";
    ASSERT_TRUE(known(watch, "aaa.deaf"));
    EXPECT_FALSE(known(watch, "aaa.deaf")->answering);
    EXPECT_EQ(MprisPlayerWatch::mostRecent(watch.players(QDeadlineTimer(1000)))->busName,
              QStringLiteral("org.mpris.MediaPlayer2.late"));

    // What a player announces is taken in without asking: it has begun to play.
    const int before = announced;
    early->announce(QStringLiteral("Playing"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return known(watch, "early")->state.playbackStatus == QLatin1String("Playing"); }, 10000));
    EXPECT_GT(known(watch, "early")->playingSince, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return announced > before; }, 5000));
    EXPECT_EQ(MprisPlayerWatch::mostRecent(watch.players(QDeadlineTimer(1000)))->busName,
              QStringLiteral("org.mpris.MediaPlayer2.early"))
        << "began to play after the late one";

    // Seen to pause, it counts as active then.
    early->announce(QStringLiteral("Paused"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return known(watch, "early")->state.playbackStatus == QLatin1String("Paused"); }, 10000));
    EXPECT_GT(known(watch, "early")->lastActive, 0);

    // A player that stops answering is left out until it answers again.
    late->goDeaf();
    watch.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !known(watch, "late")->answering; }, 10000));
    EXPECT_EQ(MprisPlayerWatch::mostRecent(watch.players(QDeadlineTimer(1000)))->busName,
              QStringLiteral("org.mpris.MediaPlayer2.early"));

    // And one that leaves is gone.
    late->leave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !known(watch, "late"); }, 10000));
}

// A bus that goes away takes its players with it, though none can say so, and says nothing of
// their silence: the now-playing tile shows no player.
TEST_F(MprisPlayerWatchTest, ABusThatGoesAwayTakesItsPlayersWithItQuietly)
{
    auto player = serve("gone.with.the.bus", "Playing", "Song");
    MprisPlayerWatch watch(*m_client);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return known(watch, "gone.with.the.bus") && known(watch, "gone.with.the.bus")->answering; },
        10000));

    test::LogCapture log;
    ::kill(m_bus.daemonProcessId(), SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_client->isConnected(); }, 10000));
    watch.refresh();
    watch.refresh();
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.players(QDeadlineTimer(1000)).isEmpty(); }, 10000));
    EXPECT_EQ(log.warnings(), QStringList());
    player.reset();
}

} // namespace
} // namespace orvik::platform
