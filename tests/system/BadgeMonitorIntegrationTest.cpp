// Badges announced by other programs over the private session bus that the test main starts.
#include "system/BadgeMonitor.h"

#include "ChildProcess.h"
#include "FakeClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

namespace orvik {
namespace {

const QString kEntryPath = QStringLiteral("/com/canonical/unity/launcherentry/1");
const QString kEntryInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");

// A sender in another process that announces one count, then stays on the bus until its
// standard input is closed.
const char kLingeringSender[] = R"(
import sys, dbus
bus = dbus.SessionBus()
message = dbus.lowlevel.SignalMessage('/com/canonical/unity/launcherentry/7',
                                      'com.canonical.Unity.LauncherEntry', 'Update')
message.append(sys.argv[1], {'count': dbus.Int64(int(sys.argv[2])), 'count-visible': True},
               signature='sa{sv}')
bus.send_message(message)
bus.flush()
print('sent', flush=True)
sys.stdin.readline()
)";

// Another connection to the bus inside the test process, with a unique name of its own.
class Peer {
public:
    explicit Peer(const QString& name)
        : m_name(name)
        , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)) {}
    ~Peer() { leave(); }

    QDBusConnection& bus() { return m_bus; }

    void announce(const QString& appUri, const QVariantMap& properties, const QString& to = {}) {
        QDBusMessage signal =
            to.isEmpty() ? QDBusMessage::createSignal(kEntryPath, kEntryInterface, QStringLiteral("Update"))
                         : QDBusMessage::createTargetedSignal(to, kEntryPath, kEntryInterface,
                                                              QStringLiteral("Update"));
        signal << appUri << properties;
        ASSERT_TRUE(m_bus.send(signal));
    }

    // Closes the connection: the bus then reports that its unique name has gone.
    void leave() {
        if (!m_bus.isConnected())
            return;
        m_bus = QDBusConnection(QStringLiteral("closed"));
        QDBusConnection::disconnectFromBus(m_name);
    }

private:
    QString m_name;
    QDBusConnection m_bus;
};

class BadgeMonitorIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()); }

    std::unique_ptr<BadgeMonitor> makeMonitor(const QDBusConnection& bus = QDBusConnection::sessionBus()) {
        return std::make_unique<BadgeMonitor>(
            bus, m_clock, [this] { return m_showBadges; },
            [](const QString& desktopId) {
                // Only installed apps resolve; "unknown.desktop" is not installed.
                return desktopId == QLatin1String("unknown.desktop") ? QString()
                                                                     : QStringLiteral("/apps/") + desktopId;
            });
    }

    // Polls on the fake clock until `done` holds, letting bus messages arrive between polls.
    bool pollUntil(const std::function<bool()>& done) {
        return QTest::qWaitFor(
            [&] {
                m_clock.advance(BadgeMonitor::pollIntervalMs);
                return done();
            },
            10000);
    }

    // Lets every message sent so far by `peer` and by other processes reach the monitor: a
    // marker badge that the monitor must see come and go after them.
    void settle(BadgeMonitor& monitor, Peer& peer) {
        static int marker = 0;
        const QString uri = QStringLiteral("application://marker%1.desktop").arg(++marker);
        const QString path = QStringLiteral("/apps/marker%1.desktop").arg(marker);
        peer.announce(uri, {{"count", 1}, {"count-visible", true}});
        ASSERT_TRUE(pollUntil([&] { return monitor.badges().contains(path); }));
        peer.announce(uri, {{"count-visible", false}});
        ASSERT_TRUE(pollUntil([&] { return !monitor.badges().contains(path); }));
    }

    test::FakeClock m_clock;
    bool m_showBadges = true;
};

TEST_F(BadgeMonitorIntegrationTest, OwnsTheLauncherNameAndTakesAnnouncementsSentToIt) {
    const auto monitor = makeMonitor();
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor->ownsLauncherName(); }, 5000));
    EXPECT_EQ(
        QDBusConnection::sessionBus().interface()->serviceOwner(BadgeMonitor::launcherBusName()).value(),
        QDBusConnection::sessionBus().baseService());

    Peer peer(QStringLiteral("peer-unicast"));
    peer.announce(QStringLiteral("application://foo.desktop"),
                  {{"count", qint64(3)}, {"count-visible", true}}, BadgeMonitor::launcherBusName());
    ASSERT_TRUE(pollUntil([&] { return !monitor->badges().isEmpty(); }));
    EXPECT_EQ(monitor->badges(), BadgeMonitor::Badges({{"/apps/foo.desktop", "3"}}));
}

TEST_F(BadgeMonitorIntegrationTest, ABadgeLastsAsLongAsItsSenderStaysOnTheBus) {
    // The system's Python, which has the bus module.
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo(python).isExecutable() || QProcess::execute(python, {"-c", "import dbus"}) != 0)
        GTEST_SKIP() << "python3 with the dbus module is needed for the second process";

    const auto monitor = makeMonitor();
    QProcess sender;
    sender.start(python, {"-c", QString::fromUtf8(kLingeringSender), "application://mail.desktop", "42"});
    ASSERT_TRUE(sender.waitForReadyRead(10000));
    ASSERT_EQ(sender.readLine().trimmed(), "sent");

    ASSERT_TRUE(pollUntil([&] { return monitor->badge("/apps/mail.desktop") == QLatin1String("42"); }));
    // Still there a few polls later: nothing but the sender's departure removes it.
    m_clock.advance(BadgeMonitor::pollIntervalMs * 5);
    EXPECT_EQ(monitor->badge("/apps/mail.desktop"), QStringLiteral("42"));

    sender.closeWriteChannel();
    ASSERT_TRUE(sender.waitForFinished(10000));
    EXPECT_TRUE(pollUntil([&] { return monitor->badge("/apps/mail.desktop").isEmpty(); }));
}

TEST_F(BadgeMonitorIntegrationTest, ASenderThatExitsRightAfterAnnouncingLeavesNoBadge) {
    const QString gdbus = QStandardPaths::findExecutable(QStringLiteral("gdbus"));
    if (gdbus.isEmpty())
        GTEST_SKIP() << "gdbus is needed for the second process";
    const auto monitor = makeMonitor();
    Peer peer(QStringLiteral("peer-marker"));

    QProcess emitter;
    emitter.start(gdbus, {"emit", "--session", "--object-path", kEntryPath, "--signal",
                          "com.canonical.Unity.LauncherEntry.Update", "'application://foo.desktop'",
                          "{'count': <int64 3>, 'count-visible': <true>}"});
    ASSERT_TRUE(emitter.waitForFinished(10000));
    ASSERT_EQ(emitter.exitCode(), 0) << emitter.readAllStandardError().toStdString();

    // The bus may notice the closed connection only after later messages from other peers,
    // so the departure is awaited rather than assumed to precede the marker.
    settle(*monitor, peer);
    EXPECT_TRUE(pollUntil([&] { return !monitor->badges().contains("/apps/foo.desktop"); }));
}

TEST_F(BadgeMonitorIntegrationTest, PublishesUnderTheSettingAndOnlyRealChanges) {
    const auto monitor = makeMonitor();
    QSignalSpy changes(monitor.get(), &BadgeMonitor::badgesChanged);
    Peer mail(QStringLiteral("peer-mail"));
    Peer chat(QStringLiteral("peer-chat"));
    mail.announce(QStringLiteral("application://mail.desktop"), {{"count", 5}, {"count-visible", true}});
    mail.announce(QStringLiteral("application://unknown.desktop"), {{"count", 9}, {"count-visible", true}});
    mail.announce(QStringLiteral("application://hidden.desktop"), {{"count", 9}, {"count-visible", false}});
    chat.announce(QStringLiteral("application://chat"), {{"count", uint(2)}, {"count-visible", true}});
    chat.announce(QStringLiteral("application://float.desktop"), {{"count", 2.5}, {"count-visible", true}});
    settle(*monitor, mail);
    settle(*monitor, chat);
    const BadgeMonitor::Badges expected{{"/apps/mail.desktop", "5"}, {"/apps/chat.desktop", "2"}};
    EXPECT_EQ(monitor->badges(), expected);

    const int published = int(changes.count());
    m_clock.advance(BadgeMonitor::pollIntervalMs * 3);
    EXPECT_EQ(changes.count(), published); // equal polls tell nobody

    m_showBadges = false;
    m_clock.advance(BadgeMonitor::pollIntervalMs);
    EXPECT_TRUE(monitor->badges().isEmpty());
    EXPECT_EQ(changes.count(), published + 1);
    m_clock.advance(BadgeMonitor::pollIntervalMs * 3);
    EXPECT_EQ(changes.count(), published + 1);

    m_showBadges = true;
    m_clock.advance(BadgeMonitor::pollIntervalMs);
    EXPECT_EQ(monitor->badges(), expected);

    // One sender leaves: only its badges go.
    mail.leave();
    ASSERT_TRUE(pollUntil([&] { return !monitor->badges().contains("/apps/mail.desktop"); }));
    EXPECT_EQ(monitor->badges(), BadgeMonitor::Badges({{"/apps/chat.desktop", "2"}}));
    EXPECT_TRUE(monitor->isTrusted());
}

// One connection announces counts for 2,000 made-up apps and stays: the app on the dock still
// gets its badge, the peer keeps only its latest few entries, and entries for apps that no tile
// shows are forgotten once they have gone unshown for a while.
TEST_F(BadgeMonitorIntegrationTest, OnePeerFloodingMadeUpAppsBlocksNoOtherBadge) {
    const auto monitor = makeMonitor();
    bool showMarkers = true;
    monitor->setShownApps([&] {
        QSet<QString> shown{QStringLiteral("/apps/mail.desktop")};
        for (int marker = 1; showMarkers && marker <= 100; ++marker)
            shown.insert(QStringLiteral("/apps/marker%1.desktop").arg(marker));
        return shown;
    });
    Peer flood(QStringLiteral("peer-flood"));
    Peer mail(QStringLiteral("peer-mail-badge"));
    for (int i = 0; i < 2000; ++i)
        flood.announce(QStringLiteral("application://made-up-%1.desktop").arg(i),
                       {{"count", 1}, {"count-visible", true}});
    mail.announce(QStringLiteral("application://mail.desktop"), {{"count", 4}, {"count-visible", true}});
    settle(*monitor, flood);
    settle(*monitor, mail);
    EXPECT_EQ(monitor->badges(), BadgeMonitor::Badges({{"/apps/mail.desktop", "4"}}));
    EXPECT_LE(monitor->entryCount(), LauncherEntries::maxEntriesPerSender + 3);

    // Once they have gone unshown long enough, the made-up apps' entries go; the shown app's stay.
    showMarkers = false;
    m_clock.advance(BadgeMonitor::unshownGraceMs);
    m_clock.advance(BadgeMonitor::pollIntervalMs);
    EXPECT_EQ(monitor->entryCount(), 1);
    EXPECT_EQ(monitor->badges(), BadgeMonitor::Badges({{"/apps/mail.desktop", "4"}}));
}

TEST_F(BadgeMonitorIntegrationTest, PollsOnlyWhileAnAppOnTheBusHasAnEntry) {
    const auto monitor = makeMonitor();
    QCoreApplication::processEvents(); // the first poll, queued at creation
    EXPECT_FALSE(monitor->isPolling());
    EXPECT_EQ(m_clock.activeTimers(), 0) << "no app has announced: no timer wakes the dock";

    // The first announcement shows without waiting for a poll, and starts the poll.
    Peer app(QStringLiteral("peer-polled"));
    app.announce(QStringLiteral("application://foo.desktop"), {{"count", 2}, {"count-visible", true}});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return monitor->badge("/apps/foo.desktop") == QLatin1String("2"); }, 10000));
    EXPECT_TRUE(monitor->isPolling());

    // Its sender leaves: the badge goes at once, and the poll with it.
    app.leave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor->badges().isEmpty(); }, 10000));
    EXPECT_FALSE(monitor->isPolling());
    EXPECT_EQ(m_clock.activeTimers(), 0);
}

// A bus that goes away takes its senders with it, though none can say so any more.
TEST_F(BadgeMonitorIntegrationTest, ABusThatGoesAwayTakesItsBadgesWithIt) {
    test::DbusSession daemon;
    ASSERT_TRUE(daemon.start());
    const QString monitorName = QStringLiteral("monitor-on-a-bus-that-goes");
    const QString appName = QStringLiteral("app-on-a-bus-that-goes");
    const auto monitor =
        makeMonitor(QDBusConnection::connectToBus(QString::fromLatin1(daemon.address()), monitorName));
    QDBusConnection app = QDBusConnection::connectToBus(QString::fromLatin1(daemon.address()), appName);
    QDBusMessage update = QDBusMessage::createSignal(kEntryPath, kEntryInterface, QStringLiteral("Update"));
    update << QStringLiteral("application://mail.desktop") << QVariantMap{{"count", 5}, {"count-visible", true}};
    ASSERT_TRUE(app.send(update));
    ASSERT_TRUE(pollUntil([&] { return monitor->badge("/apps/mail.desktop") == QLatin1String("5"); }));

    ::kill(daemon.daemonProcessId(), SIGKILL);
    EXPECT_TRUE(pollUntil([&] { return monitor->badges().isEmpty(); }));
    QDBusConnection::disconnectFromBus(appName);
    QDBusConnection::disconnectFromBus(monitorName);
}

TEST_F(BadgeMonitorIntegrationTest, ListensWhileAnotherDockOwnsTheNameAndTakesItOverWhenThatLeaves) {
    Peer otherDock(QStringLiteral("other-dock"));
    ASSERT_TRUE(otherDock.bus().registerService(BadgeMonitor::launcherBusName()));
    const auto monitor = makeMonitor();
    Peer app(QStringLiteral("peer-app"));

    app.announce(QStringLiteral("application://foo.desktop"), {{"count", 4}, {"count-visible", true}});
    ASSERT_TRUE(pollUntil([&] { return monitor->badge("/apps/foo.desktop") == QLatin1String("4"); }));
    EXPECT_FALSE(monitor->ownsLauncherName());

    otherDock.leave();
    EXPECT_TRUE(QTest::qWaitFor([&] { return monitor->ownsLauncherName(); }, 5000));
}

} // namespace
} // namespace orvik
