// The now-playing monitor against real players on the private session bus: mpv with its MPRIS
// plugin as the music player, and python-dbusmock as Spotify, whose artwork lives on a local
// web server. Commands, artwork and track fields go the whole way through the desktop's
// script runner.
#include "widgets/NowPlayingMonitor.h"

#include "ChildProcess.h"
#include "DBusMockService.h"
#include "FakeClock.h"
#include "LocalHttpServer.h"
#include "platform/files/Defaults.h"
#include "platform/linux/network/module/NetworkHttpFetcher.h"
#include "system/DesktopScriptRunner.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace orvik::test {
namespace {

const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

QString mprisPluginPath()
{
    for (const QString& candidate : {QStringLiteral("/usr/lib/mpv-mpris/mpris.so"),
                                     QStringLiteral("/usr/lib/x86_64-linux-gnu/mpv/scripts/mpris.so"),
                                     QStringLiteral("/etc/mpv/scripts/mpris.so")}) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

bool runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A track of two minutes of a quiet tone, tagged with `title`, written by sox.
bool writeTrack(const QString& sox, const QString& path, const QString& title)
{
    return runTool(sox, {QStringLiteral("-n"), QStringLiteral("--comment"), QStringLiteral("TITLE=") + title,
                         QStringLiteral("--add-comment"), QStringLiteral("ARTIST=Tester"),
                         QStringLiteral("--add-comment"), QStringLiteral("ALBUM=Demo"), QStringLiteral("-r"),
                         QStringLiteral("8000"), QStringLiteral("-c"), QStringLiteral("1"), path,
                         QStringLiteral("synth"), QStringLiteral("120"), QStringLiteral("sine"),
                         QStringLiteral("440")});
}

// mpv with its MPRIS plugin, playing `files` over and over without sound or picture.
bool startMpv(ChildProcess& player, const QString& mpv, const QString& plugin, const QStringList& files)
{
    return player.start(QFile::encodeName(mpv),
                        QStringList{QStringLiteral("--no-config"), QStringLiteral("--script=") + plugin,
                                    QStringLiteral("--ao=null"), QStringLiteral("--no-video"),
                                    QStringLiteral("--idle=yes"), QStringLiteral("--loop-playlist=inf")} +
                            files);
}

// A player of python-dbusmock's on the session bus with the given status and track title, whose
// commands are recorded.
bool startFakePlayer(DBusMockService& player, const QString& name, const QString& status,
                     const QString& title)
{
    if (!player.start(name, QStringLiteral("/org/mpris/MediaPlayer2"), playerInterface))
        return false;
    for (const char* command : {"PlayPause", "Next", "Previous"}) {
        if (!player.call(QStringLiteral("AddMethod"),
                         {playerInterface, QString::fromLatin1(command), QString(), QString(), QString()}))
            return false;
    }
    return player.call(QStringLiteral("AddProperties"),
                       {playerInterface, QVariantMap{{QStringLiteral("PlaybackStatus"), status},
                                                     {QStringLiteral("Metadata"),
                                                      QVariantMap{{QStringLiteral("xesam:title"), title}}}}});
}

class NowPlayingMonitorIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.isValid());
        m_defaults = std::make_unique<platform::Defaults>(m_scratch.filePath(QStringLiteral("defaults")));
        m_runner = std::make_unique<DesktopScriptRunner>(QDBusConnection::sessionBus(), *m_defaults,
                                                         DesktopScriptRunner::Options{});
        m_monitor = std::make_unique<NowPlayingMonitor>(
            m_clock, *m_runner, m_http, NowPlayingMonitor::runsOnSessionBus(), [] { return true; });
    }

    // Polls like the monitor's timer would, until `condition` holds.
    bool pollUntil(const std::function<bool()>& condition, int timeoutMs = 15000)
    {
        return QTest::qWaitFor(
            [&] {
                m_clock.advance(NowPlayingMonitor::refreshIntervalMs);
                return condition();
            },
            timeoutMs);
    }
    QString title() const { return m_monitor->track() ? m_monitor->track()->title : QString(); }

    QTemporaryDir m_scratch;
    std::unique_ptr<platform::Defaults> m_defaults;
    std::unique_ptr<DesktopScriptRunner> m_runner;
    FakeClock m_clock;
    platform::NetworkHttpFetcher m_http;
    std::unique_ptr<NowPlayingMonitor> m_monitor;
};

TEST_F(NowPlayingMonitorIntegrationTest, MpvIsFollowedWithTypedFieldsLocalArtworkAndTheButtons)
{
    const QString plugin = mprisPluginPath();
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    if (plugin.isEmpty() || mpv.isEmpty() || sox.isEmpty())
        GTEST_SKIP() << "mpv, its MPRIS plugin or sox is not installed";

    // Two long, quiet tracks; the first title holds the old field separator. A cover image
    // beside them is what the plugin reports as the artwork.
    const QString music = m_scratch.filePath(QStringLiteral("music"));
    QDir().mkpath(music);
    const struct {
        const char* file;
        const char* title;
    } tracks[] = {{"first.flac", "Live || Unplugged"}, {"second.flac", "Second Song"}};
    for (const auto& track : tracks)
        ASSERT_TRUE(writeTrack(sox, music + QLatin1Char('/') + track.file, QString::fromUtf8(track.title)));
    QImage cover(8, 8, QImage::Format_ARGB32);
    cover.fill(Qt::red);
    ASSERT_TRUE(cover.save(music + QStringLiteral("/cover.png")));

    ChildProcess player;
    ASSERT_TRUE(startMpv(player, mpv, plugin,
                         {music + QStringLiteral("/first.flac"), music + QStringLiteral("/second.flac")}));

    // Until the file's tags are read the player names the track by its file.
    ASSERT_TRUE(pollUntil([&] {
        return m_monitor->track() && m_monitor->track()->isPlaying && !m_monitor->track()->album.isEmpty();
    })) << title().toStdString();
    const NowPlayingTrack track = *m_monitor->track();
    EXPECT_EQ(track.title, QStringLiteral("Live || Unplugged")) << "the separator in a title stays whole";
    EXPECT_EQ(track.artist, QStringLiteral("Tester"));
    EXPECT_EQ(track.album, QStringLiteral("Demo"));
    EXPECT_EQ(track.player, NowPlayingPlayer::music);
    ASSERT_TRUE(track.artworkURL);
    EXPECT_TRUE(track.artworkURL->isLocalFile());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_monitor->artwork().isNull(); }, 10000));
    EXPECT_EQ(m_monitor->artwork().convertToFormat(QImage::Format_ARGB32), cover);

    m_monitor->send(QStringLiteral("playpause"));
    EXPECT_TRUE(pollUntil([&] { return m_monitor->track() && !m_monitor->track()->isPlaying; }));

    // After "next track" the new track shows by the refresh 0.35 s later, without a poll.
    m_monitor->send(QStringLiteral("next track"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            m_clock.advance(NowPlayingMonitor::afterCommandDelayMs);
            return title() == QLatin1String("Second Song");
        },
        15000));

    m_monitor->send(QStringLiteral("previous track"));
    EXPECT_TRUE(pollUntil([&] { return title() == QLatin1String("Live || Unplugged"); }));

    player.stop();
    EXPECT_TRUE(pollUntil([&] { return !m_monitor->track(); }));
    EXPECT_TRUE(m_monitor->artwork().isNull());
}

TEST_F(NowPlayingMonitorIntegrationTest, SpotifysArtworkIsDownloadedFromItsWebAddress)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.listen());
    QImage art(6, 6, QImage::Format_ARGB32);
    art.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    art.save(&buffer, "PNG");
    LocalHttpServer::Response image;
    image.body = png;
    image.contentType = "image/png";
    server.route(QStringLiteral("/image/ab67616d"), image);

    DBusMockService spotify;
    if (!spotify.start(QStringLiteral("org.mpris.MediaPlayer2.spotify"),
                       QStringLiteral("/org/mpris/MediaPlayer2"), playerInterface))
        GTEST_SKIP() << "python-dbusmock is not available";
    const QVariantMap metadata{
        {QStringLiteral("xesam:title"), QStringLiteral("Song")},
        {QStringLiteral("xesam:artist"), QStringList{QStringLiteral("One"), QStringLiteral("Two")}},
        {QStringLiteral("xesam:album"), QStringLiteral("Record")},
        {QStringLiteral("mpris:artUrl"), server.url(QStringLiteral("/image/ab67616d")).toString()},
    };
    ASSERT_TRUE(spotify.call(
        QStringLiteral("AddProperties"),
        {playerInterface, QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")},
                                      {QStringLiteral("Metadata"), metadata}}}));

    ASSERT_TRUE(pollUntil([&] { return m_monitor->track().has_value(); }));
    EXPECT_EQ(m_monitor->track()->player, NowPlayingPlayer::spotify);
    EXPECT_EQ(m_monitor->track()->artist, QStringLiteral("One, Two"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_monitor->artwork().isNull(); }, 10000));
    EXPECT_EQ(m_monitor->artwork().convertToFormat(QImage::Format_ARGB32), art);

    // More polls of the same track fetch nothing more.
    for (int i = 0; i < 3; ++i)
        m_clock.advance(NowPlayingMonitor::refreshIntervalMs);
    QTest::qWait(200);
    EXPECT_EQ(server.requestCount(QStringLiteral("/image/ab67616d")), 1);
    spotify.stop();
}

// Players that sort before mpv (a paused browser tab, a stopped player) neither hide it nor take
// its commands; a player that begins to play is shown at once, without a poll.
TEST_F(NowPlayingMonitorIntegrationTest, EveryPlayerIsFollowedAndThePlayingOneShownWithItsButtons)
{
    const QString plugin = mprisPluginPath();
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    if (plugin.isEmpty() || mpv.isEmpty() || sox.isEmpty())
        GTEST_SKIP() << "mpv, its MPRIS plugin or sox is not installed";
    DBusMockService paused;
    DBusMockService stopped;
    if (!startFakePlayer(paused, QStringLiteral("org.mpris.MediaPlayer2.chromium.instance4242"),
                         QStringLiteral("Paused"), QStringLiteral("A paused tab")))
        GTEST_SKIP() << "python-dbusmock is not available";
    ASSERT_TRUE(startFakePlayer(stopped, QStringLiteral("org.mpris.MediaPlayer2.firefox.instance_1_7"),
                                QStringLiteral("Stopped"), QStringLiteral("A stopped tab")));

    // Before mpv comes, the paused tab is what there is to show.
    ASSERT_TRUE(pollUntil([&] { return title() == QLatin1String("A paused tab"); })) << title().toStdString();

    const QString track = m_scratch.filePath(QStringLiteral("song.flac"));
    ASSERT_TRUE(writeTrack(sox, track, QStringLiteral("Playing Song")));
    ChildProcess player;
    ASSERT_TRUE(startMpv(player, mpv, plugin, {track}));
    ASSERT_TRUE(pollUntil([&] {
        return title() == QLatin1String("Playing Song") && m_monitor->track()->isPlaying;
    })) << title().toStdString();
    EXPECT_EQ(m_monitor->track()->player, NowPlayingPlayer::music);

    // The button pauses the player shown, which stays shown: it played last.
    m_monitor->send(QStringLiteral("playpause"));
    ASSERT_TRUE(pollUntil([&] { return m_monitor->track() && !m_monitor->track()->isPlaying; }));
    EXPECT_EQ(title(), QStringLiteral("Playing Song"));
    for (int i = 0; i < 3; ++i)
        m_clock.advance(NowPlayingMonitor::refreshIntervalMs);
    QTest::qWait(300);
    EXPECT_EQ(title(), QStringLiteral("Playing Song")) << "a tab that never played took over";
    EXPECT_EQ(paused.callCount(QStringLiteral("PlayPause")), 0);
    EXPECT_EQ(stopped.callCount(QStringLiteral("PlayPause")), 0);

    // The tab begins to play: its announcement shows it at once, and the buttons now go to it.
    ASSERT_TRUE(paused.call(
        QStringLiteral("UpdateProperties"),
        {playerInterface, QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")}}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return title() == QLatin1String("A paused tab"); }, 5000))
        << "shown only by a poll";
    EXPECT_TRUE(m_monitor->track()->isPlaying);
    m_monitor->send(QStringLiteral("next track"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return paused.callCount(QStringLiteral("Next")) == 1; }, 10000));

    // A player that goes is followed as well.
    paused.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return title() == QLatin1String("Playing Song"); }, 5000));
    player.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_monitor->track(); }, 5000));
    stopped.stop();
}

// A player that never answers, though its name sorts first, holds up no other.
TEST_F(NowPlayingMonitorIntegrationTest, APlayerThatNeverAnswersDoesNotDelayTheOthers)
{
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral("-c"), QStringLiteral("import dbus, gi")}) != 0)
        GTEST_SKIP() << "python3 with the dbus and gi modules is needed for the slow player";
    // Takes every question and never answers it.
    QProcess slow;
    slow.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import dbus, dbus.service, dbus.mainloop.glib
from gi.repository import GLib
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName('org.mpris.MediaPlayer2.aaa_slow', bus)
class Player(dbus.service.Object):
    @dbus.service.method('org.freedesktop.DBus.Properties', in_signature='s', out_signature='a{sv}',
                         async_callbacks=('answer', 'fail'))
    def GetAll(self, interface, answer, fail):
        pass
Player(bus, '/org/mpris/MediaPlayer2')
print('ready', flush=True)
GLib.MainLoop().run()
)")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow.canReadLine(); }, 30000));
    const auto stopSlow = qScopeGuard([&] {
        slow.kill();
        slow.waitForFinished(10000);
    });
    DBusMockService quick;
    if (!startFakePlayer(quick, QStringLiteral("org.mpris.MediaPlayer2.quick"), QStringLiteral("Paused"),
                         QStringLiteral("Quick")))
        GTEST_SKIP() << "python-dbusmock is not available";

    QElapsedTimer shown;
    shown.start();
    ASSERT_TRUE(pollUntil([&] { return title() == QLatin1String("Quick"); }, 15000)) << title().toStdString();
    EXPECT_LT(shown.elapsed(), DesktopScriptRunner::defaultTimeoutMs)
        << "the quick player waited for the slow one";
    quick.stop();
}

} // namespace
} // namespace orvik::test
