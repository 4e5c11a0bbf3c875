// Peers that misbehave, each met while the GUI thread is watched: it must go on answering its
// timer (Heartbeat) and keep its state sound. A LauncherEntry sender flooding the bus with spoofed
// counts and then leaving, a media player with 1 MB titles and wrong types, one that never
// answers a command, a sound server that has stopped, folder stacks of
// 100,000 files and of a FIFO, a socket and a symbolic-link loop, a disk that fills up while
// the settings are saved, and an X client that destroys its windows while they are read.
#include "platform/files/Defaults.h"
#include "platform/linux/x11/XcbWindowCapture.h"
#include "platform/linux/x11/XcbWindowSystem.h"
#include "system/BadgeMonitor.h"
#include "system/DesktopScriptRunner.h"
#include "system/FolderCache.h"
#include "system/LaunchAnimator.h"
#include "system/RunningAppsMonitor.h"
#include "widgets/NowPlayingMonitor.h"
#include "widgets/QuickToggles.h"

#include "FakeAppCatalog.h"
#include "FakeAppearance.h"
#include "FakeClock.h"
#include "FakeDisplayPower.h"
#include "FakeHttpFetcher.h"
#include "FakeProcessTable.h"
#include "FakeWiFi.h"
#include "FullFileSystem.h"
#include "Heartbeat.h"
#include "LogCapture.h"
#include "TempHomeTest.h"
#include "XTestClient.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvik::test {
namespace {

// The system's Python, which has the bus and FUSE modules.
const QString python = QStringLiteral("/usr/bin/python3");

bool pythonHas(const QString& module)
{
    return QFileInfo(python).isExecutable() &&
           QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import ") + module}) == 0;
}

// Sends Update signals as fast as it can (about 10,000 a second) for two seconds, with counts of
// every wrong type and size, then one true count, says "done" and leaves when its input closes.
const char kFlooder[] = R"(
import sys, time, dbus
bus = dbus.SessionBus()
def send(props):
    m = dbus.lowlevel.SignalMessage('/com/canonical/unity/launcherentry/1',
                                    'com.canonical.Unity.LauncherEntry', 'Update')
    m.append('application://flood.desktop', props, signature='sa{sv}')
    bus.send_message(m)
spoofed = [{'count': dbus.String('999'), 'count-visible': True},
           {'count': dbus.Double(3.5), 'count-visible': True},
           {'count': dbus.UInt64(2**64 - 1), 'count-visible': True},
           {'count': dbus.Int64(-5), 'count-visible': dbus.String('yes')},
           {'count': dbus.Array([1, 2], signature='i'), 'count-visible': True},
           {'count': dbus.Int64(2**63 - 1), 'count-visible': True}]
end = time.time() + 2
sent = 0
while time.time() < end:
    for props in spoofed:
        send(props)
        sent += 1
    if sent % 600 == 0:
        bus.flush()
        time.sleep(0.05)
send({'count': dbus.Int64(7), 'count-visible': True})
bus.flush()
print('done', sent, flush=True)
sys.stdin.readline()
)";

// The methods of two MPRIS players of the tests' own, each placed in playerScript().

// A player whose answers hold a 1 MB title and values of the wrong type everywhere else.
const char kHostilePlayer[] = R"(
    @dbus.service.method('org.freedesktop.DBus.Properties', in_signature='s', out_signature='a{sv}')
    def GetAll(self, interface):
        return {'PlaybackStatus': 'Playing',
                'Metadata': dbus.Dictionary({
                    'xesam:title': 'T' * (1024 * 1024),
                    'xesam:artist': dbus.Int32(5),
                    'xesam:album': dbus.Array([dbus.Byte(1)], signature='y'),
                    'mpris:artUrl': dbus.Dictionary({'a': 'b'}, signature='sv')}, signature='sv')}
)";

// A player that shows its track but never answers a command: the call is taken and left open.
const char kDeafPlayer[] = R"(
    @dbus.service.method('org.freedesktop.DBus.Properties', in_signature='s', out_signature='a{sv}')
    def GetAll(self, interface):
        return {'PlaybackStatus': 'Playing',
                'Metadata': dbus.Dictionary({'xesam:title': 'Deaf'}, signature='sv')}
    @dbus.service.method('org.mpris.MediaPlayer2.Player', async_callbacks=('answer', 'fail'))
    def PlayPause(self, answer, fail):
        pass
    @dbus.service.method('org.mpris.MediaPlayer2.Player', async_callbacks=('answer', 'fail'))
    def Next(self, answer, fail):
        pass
    @dbus.service.method('org.mpris.MediaPlayer2.Player', async_callbacks=('answer', 'fail'))
    def Previous(self, answer, fail):
        pass
)";

// A player named org.mpris.MediaPlayer2.`name` with the given methods, which says "ready" once
// it is on the bus.
QString playerScript(const char* name, const char* methods)
{
    return QStringLiteral(R"(
import dbus, dbus.service, dbus.mainloop.glib
from gi.repository import GLib
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName('org.mpris.MediaPlayer2.%1', bus)
class Player(dbus.service.Object):%2
Player(bus, '/org/mpris/MediaPlayer2')
print('ready', flush=True)
GLib.MainLoop().run()
)")
        .arg(QLatin1String(name), QString::fromUtf8(methods));
}

// A python-dbus player of the test's own on the session bus, and the now-playing monitor that
// asks it, made once the player is up.
class PlayerPeer {
public:
    PlayerPeer(const QString& home, const char* name, const char* methods)
        : m_defaults(home + QStringLiteral("/defaults"))
        , m_scripts(QDBusConnection::sessionBus(), m_defaults, {})
    {
        m_player.start(python, {QStringLiteral("-c"), playerScript(name, methods)});
    }
    ~PlayerPeer()
    {
        m_player.kill();
        m_player.waitForFinished(10000);
    }

    bool isUp() { return QTest::qWaitFor([this] { return m_player.canReadLine(); }, 30000); }

    NowPlayingMonitor& monitor()
    {
        if (!m_monitor)
            m_monitor = std::make_unique<NowPlayingMonitor>(m_clock, m_scripts, m_http,
                                                            NowPlayingMonitor::runsOnSessionBus(),
                                                            [] { return true; });
        return *m_monitor;
    }

private:
    QProcess m_player;
    platform::Defaults m_defaults;
    DesktopScriptRunner m_scripts;
    FakeClock m_clock;
    FakeHttpFetcher m_http;
    std::unique_ptr<NowPlayingMonitor> m_monitor;
};

// Dark Mode is written through GSettings. Its dconf backend would hold a connection to the test's
// private session bus, and GLib ends the process when that bus goes away after the test; a key file
// holds no connection. It must be chosen before GLib opens its settings backend.
const bool keyfileSettings = [] {
    qputenv("GSETTINGS_BACKEND", "keyfile");
    return true;
}();

class HostilePeersIntegrationTest : public TempHomeTest {};

TEST_F(HostilePeersIntegrationTest, ALauncherEntryFloodWithSpoofedCountsNeitherStallsNorLingers)
{
    if (!pythonHas(QStringLiteral("dbus")))
        GTEST_SKIP() << "python3 with the dbus module is needed for the sender";
    const qint64 allowedGap = allowedHeartbeatGapMs();
    BadgeMonitor monitor(
        QDBusConnection::sessionBus(), platform::Clock::system(), [] { return true; },
        [](const QString& desktopId) { return QStringLiteral("/apps/") + desktopId; });
    QProcess sender;
    sender.start(python, {QStringLiteral("-c"), QString::fromUtf8(kFlooder)});
    Heartbeat heartbeat;
    QStringList seen;
    QObject::connect(&monitor, &BadgeMonitor::badgesChanged,
                     [&] { seen << monitor.badge(QStringLiteral("/apps/flood.desktop")); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return sender.canReadLine(); }, 30000));
    const QByteArray done = sender.readLine();
    ASSERT_TRUE(done.startsWith("done")) << done.constData();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return monitor.badge(QStringLiteral("/apps/flood.desktop")) == "7"; }, 10000));
    // The signals are read on the monitor's own thread; the GUI thread takes what came in as
    // one batch per turn of its event loop, whatever the rate.
    EXPECT_LE(heartbeat.longestGapMs(), allowedGap)
        << "while " << done.trimmed().constData() << " came in";
    std::printf("flood (%s): longest GUI gap %lld ms\n", done.trimmed().constData(),
                static_cast<long long>(heartbeat.longestGapMs()));
    // Only whole positive counts were ever shown.
    static const QRegularExpression wholeCount(QStringLiteral("^([1-9][0-9]*)?$"));
    for (const QString& badge : std::as_const(seen))
        EXPECT_TRUE(wholeCount.match(badge).hasMatch()) << badge.toStdString();

    sender.closeWriteChannel();
    ASSERT_TRUE(sender.waitForFinished(10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return monitor.badges().isEmpty(); }, 10000))
        << "the badge of a sender that left stays";
}

TEST_F(HostilePeersIntegrationTest, AMediaPlayerWithHugeTitlesAndWrongTypesNeitherHoldsTheGuiThreadNorFloodsTheTile)
{
    if (!pythonHas(QStringLiteral("dbus, gi")))
        GTEST_SKIP() << "python3 with the dbus and gi modules is needed for the player";
    PlayerPeer player(homePath(), "hostile", kHostilePlayer);
    ASSERT_TRUE(player.isUp());
    const qint64 allowedGap = allowedHeartbeatGapMs();

    Heartbeat heartbeat;
    QElapsedTimer asked;
    asked.start();
    NowPlayingMonitor& monitor = player.monitor();
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.track().has_value(); }, 10000));
    const qint64 answeredMs = asked.elapsed();
    // A few more polls, each watched as it is asked and taken.
    for (int i = 0; i < 5; ++i) {
        monitor.refresh();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.isBusy(); }, 10000));
    }
    QTest::qWait(50);
    const NowPlayingTrack& track = *monitor.track();
    EXPECT_EQ(track.player, NowPlayingPlayer::music);
    EXPECT_EQ(track.title, QString(NowPlayingMonitor::maximumFieldLength, QLatin1Char('T')));
    EXPECT_TRUE(track.artist.isEmpty());
    EXPECT_TRUE(track.album.isEmpty());
    EXPECT_FALSE(track.artworkURL);
    // Players are asked away from the GUI thread: however long one takes, the thread goes on.
    EXPECT_LE(heartbeat.longestGapMs(), allowedGap);
    std::printf("a player with 1 MB titles answered in %lld ms; longest GUI gap over 6 polls %lld ms\n",
                static_cast<long long>(answeredMs), static_cast<long long>(heartbeat.longestGapMs()));
}

TEST_F(HostilePeersIntegrationTest, APlayerThatNeverAnswersItsCommandsNeverHoldsTheGuiThread)
{
    if (!pythonHas(QStringLiteral("dbus, gi")))
        GTEST_SKIP() << "python3 with the dbus and gi modules is needed for the player";
    PlayerPeer player(homePath(), "deaf", kDeafPlayer);
    ASSERT_TRUE(player.isUp());
    const qint64 allowedGap = allowedHeartbeatGapMs();
    NowPlayingMonitor& monitor = player.monitor();
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.track().has_value(); }, 10000));
    ASSERT_EQ(monitor.track()->title, QStringLiteral("Deaf"));

    Heartbeat heartbeat;
    QElapsedTimer sending;
    sending.start();
    for (const char* command : {"playpause", "next track", "previous track"})
        monitor.send(QString::fromLatin1(command));
    const qint64 sendMs = sending.elapsed();
    // Each command waits out the runner's time bound, one after another, on the command thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.isSending(); },
                                3 * DesktopScriptRunner::defaultTimeoutMs + 10000));
    const qint64 takenMs = sending.elapsed();
    // The bus's wait for an answer runs on a coarse timer, which may end up to 5 % early.
    EXPECT_GE(takenMs, 3 * DesktopScriptRunner::defaultTimeoutMs * 95 / 100 - 100)
        << "the player answered after all";
    EXPECT_LE(sendMs, allowedGap);
    EXPECT_LE(heartbeat.longestGapMs(), allowedGap);
    std::printf("three commands to a deaf player: sent in %lld ms, given up after %lld ms; longest GUI gap "
                "%lld ms\n",
                static_cast<long long>(sendMs), static_cast<long long>(takenMs),
                static_cast<long long>(heartbeat.longestGapMs()));
}

// A sound server that has stopped (SIGSTOP) still takes connections, so its client waits for an
// answer that never comes: the mute state is read, and the sound button's toggle sent, while the
// GUI thread is watched and Dark Mode is switched.
TEST_F(HostilePeersIntegrationTest, AStoppedSoundServerNeverHoldsTheGuiThread)
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    const QString client = QStandardPaths::findExecutable(QStringLiteral("pactl"));
    if (server.isEmpty() || client.isEmpty())
        GTEST_SKIP() << "pulseaudio and pactl are needed";
    const QString runtime = homePath() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    QProcess sound;
    sound.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sound.start(server, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                         QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"),
                         QStringLiteral("--system=no"), QStringLiteral("-Lmodule-null-sink sink_name=quiet"),
                         QStringLiteral("-Lmodule-native-protocol-unix")});
    const auto stopServer = qScopeGuard([&] {
        ::kill(pid_t(sound.processId()), SIGCONT);
        sound.kill();
        sound.waitForFinished(10000);
    });
    const bool up = QTest::qWaitFor(
        [&] {
            return QProcess::execute(
                       client, {QStringLiteral("get-sink-mute"), QStringLiteral("@DEFAULT_SINK@")}) == 0;
        },
        20000);
    if (!up)
        GTEST_SKIP() << "pulseaudio did not start here";

    LogCapture log;
    platform::Defaults defaults(homePath() + QStringLiteral("/defaults"));
    DesktopScriptRunner scripts(QDBusConnection::sessionBus(), defaults, {});
    FakeAppearance appearance;
    FakeWiFi wifi;
    FakeDisplayPower displays;
    QuickToggles toggles(platform::Clock::system(), scripts, appearance, wifi, displays, [] { return true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toggles.isBusy(); }, 10000));
    EXPECT_FALSE(toggles.isMuted());

    ASSERT_EQ(::kill(pid_t(sound.processId()), SIGSTOP), 0);
    const qint64 allowedGap = allowedHeartbeatGapMs();
    Heartbeat heartbeat;
    QElapsedTimer watched;
    watched.start();
    // Three polls of the 5 s timer, a press of the sound button and one of Dark Mode.
    toggles.toggleMute();
    toggles.toggleDarkMode();
    QTest::qWait(3 * QuickToggles::refreshIntervalMs + 1000);
    const qint64 longestGap = heartbeat.longestGapMs();
    EXPECT_LE(longestGap, allowedGap);
    // Said once, however often it is asked.
    EXPECT_EQ(log.warningsContaining(QStringLiteral("get-sink-mute")).size(), 1)
        << log.warnings().join(QLatin1Char('\n')).toStdString();
    std::printf(
        "a stopped sound server over %lld ms (3 polls, 2 buttons): longest GUI gap %lld ms (allowed %lld)\n",
        static_cast<long long>(watched.elapsed()), static_cast<long long>(longestGap),
        static_cast<long long>(allowedGap));

    // Awake again, it answers as before.
    ASSERT_EQ(::kill(pid_t(sound.processId()), SIGCONT), 0);
    toggles.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toggles.isBusy(); }, 20000));
    const bool muted = toggles.isMuted();
    toggles.toggleMute();
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggles.isMuted() != muted; }, 20000));
}

TEST_F(HostilePeersIntegrationTest, FolderStacksOfAHundredThousandFilesOrOfSpecialFilesListWithoutStalling)
{
    const QString big = homePath() + QStringLiteral("/Big");
    QDir().mkpath(big);
    for (int i = 0; i < 100000; ++i) {
        QFile file(big + QStringLiteral("/f%1.txt").arg(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString odd = homePath() + QStringLiteral("/Odd");
    QDir().mkpath(odd);
    ASSERT_EQ(::mkfifo(QFile::encodeName(odd + QStringLiteral("/pipe")).constData(), 0600), 0);
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(odd + QStringLiteral("/socket"));
    ASSERT_LT(size_t(socketPath.size()), sizeof(address.sun_path));
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_TRUE(QFile::link(odd + QStringLiteral("/loop-b"), odd + QStringLiteral("/loop-a")));
    ASSERT_TRUE(QFile::link(odd + QStringLiteral("/loop-a"), odd + QStringLiteral("/loop-b")));
    ASSERT_TRUE(QFile::link(odd, odd + QStringLiteral("/itself")));

    const qint64 allowedGap = allowedHeartbeatGapMs();
    FakeClock clock;
    Heartbeat heartbeat;
    FolderCache cache(clock, [&] {
        return QList<FolderCache::Folder>{
            {big, StackSort::dateAdded}, {big, StackSort::name}, {odd, StackSort::kind}};
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cache.isBusy(); }, 90000));
    EXPECT_LE(heartbeat.longestGapMs(), allowedGap);
    EXPECT_FALSE(cache.contents().value(FolderCache::key(big, StackSort::name)).isEmpty());
    const QStringList oddNames = [&] {
        QStringList names;
        for (const QUrl& url : cache.contents().value(FolderCache::key(odd, StackSort::kind)))
            names << QFileInfo(url.toLocalFile()).fileName();
        names.sort();
        return names;
    }();
    EXPECT_EQ(oddNames, QStringList({"itself", "loop-a", "loop-b", "pipe", "socket"}));
    ::close(server);
}

TEST_F(HostilePeersIntegrationTest, AFullDiskKeepsTheOldSettingsReportsOnceAndSavesWhenSpaceReturns)
{
    if (const QString why = FullFileSystem::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir dir;
    const QString mount = dir.path() + QStringLiteral("/mount");
    FullFileSystem disk(mount);
    ASSERT_TRUE(disk.mount());

    LogCapture log;
    platform::Defaults defaults(mount);
    defaults.set(QStringLiteral("key"), QStringLiteral("old"));
    defaults.flush();
    QFile file(defaults.filePath(platform::Defaults::appDomain));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    ASSERT_FALSE(saved.isEmpty());

    disk.fill();
    for (int i = 0; i < 3; ++i) {
        defaults.set(QStringLiteral("key"), QString(8000 + i, QLatin1Char('n')));
        defaults.flush();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved) << "the old file must be kept whole";
    file.close();
    EXPECT_EQ(log.warningsContaining(QStringLiteral("Cannot save the settings")).size(), 1);
    // The disk's own reason, not "Unknown error".
    EXPECT_EQ(log.warningsContaining(QStringLiteral("(No space left on device)")).size(), 1)
        << log.warnings().join(u'\n').toStdString();

    disk.free();
    defaults.set(QStringLiteral("key"), QStringLiteral("new"));
    defaults.flush();
    platform::Defaults reread(mount);
    EXPECT_EQ(reread.string(QStringLiteral("key")), QStringLiteral("new"));
}

// Creates windows and destroys them again in a tight loop on a connection of its own, on a
// thread of its own so that the GUI thread is free to read them. Half of each batch goes before
// the window manager can have managed it, half a batch later. After every batch it writes the
// root's client list itself, naming the windows that stay, the windows of this batch, windows
// already destroyed and an id that was never a window, as a careless pager or a window manager
// that lags would.
class WindowChurn {
public:
    WindowChurn(int windows, QList<std::uint32_t> staying)
        : m_staying(std::move(staying))
        , m_thread([this, windows] { run(windows); })
    {}
    ~WindowChurn() { m_thread.join(); }
    bool isDone() const { return m_done; }
    int created() const { return m_created; }

private:
    void run(int windows)
    {
        XTestClient client;
        QList<std::uint32_t> previous;
        QList<std::uint32_t> destroyed;
        while (client.isConnected() && m_created < windows) {
            QList<std::uint32_t> batch;
            for (int i = 0; i < 10; ++i) {
                batch << client.create({"churn", "Churn", 0, "_NET_WM_WINDOW_TYPE_NORMAL", {}, 0, "churn"});
                ++m_created;
            }
            client.setRootWindowList("_NET_CLIENT_LIST", m_staying + batch +
                                                             destroyed.mid(destroyed.size() - 20) +
                                                             QList<std::uint32_t>{0x1ffffff0});
            for (std::uint32_t window : batch.mid(0, 5) + previous)
                client.destroy(window);
            destroyed << batch.mid(0, 5) << previous;
            previous = batch.mid(5);
            client.deleteRequests(); // drains what the server sent back
        }
        for (std::uint32_t window : std::as_const(previous))
            client.destroy(window);
        client.setRootWindowList("_NET_CLIENT_LIST", m_staying + destroyed.mid(destroyed.size() - 20));
        client.flush();
        m_done = true;
    }

    const QList<std::uint32_t> m_staying;
    std::atomic<int> m_created{0};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

TEST_F(HostilePeersIntegrationTest, AnXClientDestroyingItsWindowsWhileTheyAreReadEndsWithTheWindowsThatRemain)
{
    XTestClient survivor;
    ASSERT_TRUE(survivor.isConnected());
    ASSERT_TRUE(survivor.waitForWindowManager());
    const qint64 allowedGap = allowedHeartbeatGapMs();

    platform::XcbWindowSystem windowSystem;
    platform::XcbWindowCapture capture;
    ASSERT_TRUE(windowSystem.isAvailable());
    ASSERT_TRUE(capture.isAvailable());
    FakeAppCatalog catalog;
    const QString survivorApp = catalog.add(QStringLiteral("survivor.desktop"), QStringLiteral("Survivor"),
                                            QStringLiteral("Survivor"))
                                    .path;
    catalog.add(QStringLiteral("churn.desktop"), QStringLiteral("Churn"), QStringLiteral("Churn"));
    FakeProcessTable processes;
    FakeClock clock;
    LaunchAnimator animator(clock, [] { return true; });
    // No process counts as the dock's own: the test's windows are the running apps.
    RunningAppsMonitor monitor(windowSystem, catalog, processes, animator, 0);

    QList<std::uint32_t> remaining;
    for (int i = 0; i < 2; ++i)
        remaining << survivor.create({"survivor", "Survivor", 0, "_NET_WM_WINDOW_TYPE_NORMAL", {}, 0, "stays"});
    std::sort(remaining.begin(), remaining.end());
    const auto listedIds = [&] {
        QList<std::uint32_t> ids;
        for (const platform::WindowInfo& window : windowSystem.windows())
            ids << window.id;
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    ASSERT_TRUE(waitUntil([&] { return listedIds() == remaining; }, 10000));
    ASSERT_EQ(monitor.regularAppPaths(), QStringList{survivorApp});

    // While the windows come and go, the monitor refreshes on every change it hears of, and
    // pictures and sizes of whatever is listed are asked every few milliseconds.
    Heartbeat heartbeat;
    QObject context;
    int asked = 0;
    int answered = 0;
    int measured = 0;
    QTimer asker;
    asker.setInterval(5);
    QObject::connect(&asker, &QTimer::timeout, [&] {
        QList<platform::WindowCapture::Request> requests;
        QList<std::uint32_t> ids;
        for (const platform::WindowInfo& window : windowSystem.windows()) {
            requests.append({window.id, QSize(160, 120)});
            ids << window.id;
        }
        ++asked;
        capture.capture(requests, &context, [&](const QList<QImage>&) { ++answered; });
        capture.measure(ids, &context, [&](const QList<QSize>&) { ++measured; });
    });
    asker.start();
    int churned = 0;
    {
        WindowChurn churn(1000, remaining);
        ASSERT_TRUE(waitUntil([&] { return churn.isDone(); }, 120000)) << churn.created() << " created";
        churned = churn.created();
    }
    asker.stop();
    EXPECT_TRUE(waitUntil([&] { return answered == asked && measured == asked; }, 10000))
        << answered << " pictures and " << measured << " sizes of " << asked << " asked";
    EXPECT_LE(heartbeat.longestGapMs(), allowedGap);
    std::printf("%d windows created and destroyed, %d captures asked meanwhile: longest GUI gap %lld ms\n",
                churned, asked, static_cast<long long>(heartbeat.longestGapMs()));

    // Settled: the window manager's list holds the windows that remain, and so does the table.
    ASSERT_TRUE(waitUntil([&] { return listedIds() == remaining; }, 10000));
    EXPECT_TRUE(waitUntil([&] { return monitor.regularAppPaths() == QStringList{survivorApp}; }));
    const auto app = monitor.runningApplicationForPath(survivorApp);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->windows().size(), remaining.size());

    // The remaining windows are captured; an id that is no window answers with nothing.
    QList<QImage> pictures;
    capture.capture({{remaining[0], QSize(160, 120)}, {remaining[1], QSize(160, 120)}, {0x1ffffff0, QSize(160, 120)}},
                    &context, [&](const QList<QImage>& images) { pictures = images; });
    ASSERT_TRUE(waitUntil([&] { return !pictures.isEmpty(); }));
    EXPECT_EQ(pictures[0].size(), QSize(160, 120));
    EXPECT_EQ(pictures[1].size(), QSize(160, 120));
    EXPECT_TRUE(pictures[2].isNull());
}

} // namespace
} // namespace orvik::test
