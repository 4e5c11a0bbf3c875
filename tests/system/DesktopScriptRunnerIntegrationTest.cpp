// The desktop runner against real peers on the private session bus: mpv as a media player,
// python-dbusmock as Spotify, the desktop portal and a file manager, PulseAudio (or a stand-in
// client when it cannot start here), trash-cli reading the Trash, and the gsettings tool reading
// the appearance setting.
#include "system/DesktopScriptRunner.h"

#include "ChildProcess.h"
#include "DBusMockService.h"
#include "LogCapture.h"
#include "platform/files/Defaults.h"
#include "platform/linux/gio/GLibIncludes.h"
#include "platform/files/Trash.h"
#include "platform/linux/dbus/ColorSchemeSetting.h"
#include "system/ScriptTexts.h"

#include "FileClock.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>
#include <iostream>
#include <memory>

#include <sys/stat.h>

namespace orvik {
namespace {

using test::ChildProcess;

// The appearance setting is kept in a key file, which the gsettings tool run by the test reads
// as well; it must be chosen before GLib opens its settings backend.
const bool keyfileSettings = [] {
    // Runs during static initialization, before any test body touches GLib settings. The bool only
    // gives the lambda something to initialize.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    return true;
}();

const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
// A fixed interpreter path. The tests that need it check that it is executable and skip if not.
const QString python = QStringLiteral("/usr/bin/python3");

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
    // Spins the event loop while polling, so bus replies and child-process output keep arriving
    // during the wait.
    return QTest::qWaitFor(condition, timeoutMs);
}

// Runs a tool to its end; its standard output, or nothing when it failed.
std::optional<QByteArray>
runTool(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // A tool that runs past 15 s, crashes or exits non-zero yields nullopt. Its standard error is
    // discarded.
    if (!process.waitForFinished(15000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

std::optional<QString> ownedPlayerOtherThanSpotify() {
    // Asks the bus daemon for every name it knows, with a 2 s cap. A failed call gives an empty
    // list, and so nullopt.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                       QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames")),
        QDBus::Block, 2000);
    for (const QString& name : reply.arguments().value(0).toStringList()) {
        // Returns the first name under the MPRIS prefix that is not the excluded player's. The
        // music test waits on this until mpv's plugin has registered.
        if (name.startsWith(QLatin1String("org.mpris.MediaPlayer2.")) &&
            !name.contains(QLatin1String("spotify"))) {
            return name;
        }
    }
    return std::nullopt;
}

class DesktopScriptRunnerIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The integration main has given this process a private home; GLib has read its folders
        // once, so the test keeps them and clears what it uses instead.
        m_dataHome = QString::fromUtf8(g_get_user_data_dir());
        m_configHome = QString::fromUtf8(g_get_user_config_dir());
        ASSERT_TRUE(m_scratch.isValid());
        // The home trash is emptied before every test so that trash counts start at zero.
        QDir(platform::Trash::homeTrashPath()).removeRecursively();
        m_defaults = std::make_unique<platform::Defaults>(m_scratch.path() + QStringLiteral("/defaults"));
        // The default runner. Tests that need other options build their own with makeRunner.
        m_runner = makeRunner({});
    }
    void TearDown() override {
        // The runner was built from *m_defaults, so it is destroyed first.
        m_runner.reset();
        m_defaults.reset();
    }

    std::unique_ptr<DesktopScriptRunner> makeRunner(DesktopScriptRunner::Options options) {
        // Only the home trash: the trash folders of this machine's other mounts are not the test's.
        options.trash = platform::Trash([] { return QStringList(); });
        return std::make_unique<DesktopScriptRunner>(QDBusConnection::sessionBus(), *m_defaults,
                                                     std::move(options));
    }

    QString writeFile(const QString& path, const QByteArray& contents, bool executable = false) const {
        // Parent folders are created first, so callers can write deep paths such as the bus
        // service folder under the data home.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();
        if (executable) {
            // Executable files end up with mode 0700, owner only, as the handler and client
            // scripts need.
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Returns the path so callers can write and name a file in one step.
        return path;
    }

    // The data and config folders GLib read at startup. Service files, desktop entries and
    // mimeapps.list are written here so the bus and GIO find them.
    QString m_dataHome;
    QString m_configHome;
    QTemporaryDir m_scratch;
    std::unique_ptr<platform::Defaults> m_defaults;
    std::unique_ptr<DesktopScriptRunner> m_runner;
};

// ---- Media players ---------------------------------------------------------------------------

QString mprisPluginPath() {
    for (const QString& candidate : {QStringLiteral("/usr/lib/mpv-mpris/mpris.so"),
                                     QStringLiteral("/usr/lib/x86_64-linux-gnu/mpv/scripts/mpris.so"),
                                     QStringLiteral("/etc/mpv/scripts/mpris.so")}) {
        // The first of several known plugin locations that exists wins. An empty result makes the
        // music test skip.
        if (QFileInfo::exists(candidate)) {
            return candidate;
        }
    }
    return {};
}

TEST_F(DesktopScriptRunnerIntegrationTest, MusicIsARealMprisPlayerReadAndDriven) {
    const QString plugin = mprisPluginPath();
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    if (plugin.isEmpty() || mpv.isEmpty() || sox.isEmpty()) {
        GTEST_SKIP() << "mpv, its MPRIS plugin or sox is not installed";
    }
    // Two long, quiet tracks with tags, and a cover image beside them that the plugin reports.
    const QString music = m_scratch.path() + QStringLiteral("/music");
    QDir().mkpath(music);
    const struct {
        const char* file;
        const char* title;
    } tracks[] = {{"first.flac", "First Song"}, {"second.flac", "Second Song"}};
    for (const auto& track : tracks) {
        // sox synthesizes a 120 s, 8000 Hz mono sine tone with title, artist and album tags, which
        // the plugin later reports.
        ASSERT_TRUE(
            runTool(sox, {QStringLiteral("-n"), QStringLiteral("--comment"),
                          QStringLiteral("TITLE=") + QLatin1String(track.title),
                          QStringLiteral("--add-comment"), QStringLiteral("ARTIST=Tester"),
                          QStringLiteral("--add-comment"), QStringLiteral("ALBUM=Demo"), QStringLiteral("-r"),
                          QStringLiteral("8000"), QStringLiteral("-c"), QStringLiteral("1"),
                          music + QLatin1Char('/') + track.file, QStringLiteral("synth"),
                          QStringLiteral("120"), QStringLiteral("sine"), QStringLiteral("440")}));
    }
    // An 8×8 red image whose exact bytes are kept to compare with the artwork the runner writes.
    QImage cover(8, 8, QImage::Format_RGB32);
    cover.fill(Qt::red);
    ASSERT_TRUE(cover.save(music + QStringLiteral("/cover.png")));
    QFile coverFile(music + QStringLiteral("/cover.png"));
    ASSERT_TRUE(coverFile.open(QIODevice::ReadOnly));
    const QByteArray coverBytes = coverFile.readAll();

    const QString trackText = ScriptTexts::playerTrack(ScriptPlayer::music);
    // Before mpv is on the bus, the music track question has no answer at all.
    EXPECT_EQ(m_runner->run(trackText), std::nullopt) << "no player runs yet";

    ChildProcess player;
    // --loop-playlist=inf keeps the tracks from ever ending, and --idle keeps mpv alive. With null
    // audio and no video, nothing needs a sound card or a display.
    ASSERT_TRUE(player.start(
        QFile::encodeName(mpv),
        {QStringLiteral("--no-config"), QStringLiteral("--script=") + plugin, QStringLiteral("--ao=null"),
         QStringLiteral("--no-video"), QStringLiteral("--idle=yes"), QStringLiteral("--loop-playlist=inf"),
         music + QStringLiteral("/first.flac"), music + QStringLiteral("/second.flac")}));
    ASSERT_TRUE(waitUntil([] { return ownedPlayerOtherThanSpotify().has_value(); }));

    // The answer is title, artist, album and lower-case status joined by "||". The wait lasts
    // until mpv has loaded the first track and started playing.
    ASSERT_TRUE(waitUntil([&] {
        return m_runner->run(trackText) == QStringLiteral("First Song||Tester||Demo||playing");
    })) << m_runner->run(trackText).value_or(QStringLiteral("<nothing>")).toStdString();

    // Commands give no answer. Their effect shows only in the next track answer.
    EXPECT_EQ(m_runner->run(ScriptTexts::playerCommand(ScriptPlayer::music, PlayerCommand::playPause)),
              std::nullopt);
    EXPECT_TRUE(waitUntil(
        [&] { return m_runner->run(trackText) == QStringLiteral("First Song||Tester||Demo||paused"); }));

    // The next-track command is expected to move to the second track; the result is polled because
    // the player changes track on its own.
    EXPECT_EQ(m_runner->run(ScriptTexts::playerCommand(ScriptPlayer::music, PlayerCommand::nextTrack)),
              std::nullopt);
    EXPECT_TRUE(waitUntil([&] {
        return m_runner->run(trackText).value_or(QString()).startsWith(QLatin1String("Second Song||"));
    }));

    // The previous-track command goes back to the first track.
    EXPECT_EQ(m_runner->run(ScriptTexts::playerCommand(ScriptPlayer::music, PlayerCommand::previousTrack)),
              std::nullopt);
    EXPECT_TRUE(waitUntil([&] {
        return m_runner->run(trackText).value_or(QString()).startsWith(QLatin1String("First Song||"));
    }));

    // The artwork goes to the private file, and a link planted there is replaced, not followed.
    const QString artworkPath = ScriptTexts::musicArtworkPath();
    ASSERT_FALSE(artworkPath.isEmpty());
    // The link's target holds known text, so any write through the link would show up as changed
    // contents.
    const QString victim = writeFile(m_scratch.path() + QStringLiteral("/victim.txt"), "untouched");
    QFile::remove(artworkPath);
    ASSERT_TRUE(QFile::link(victim, artworkPath));
    // The artwork request answers "ok", after which artworkPath must be a regular file with the
    // cover's bytes while the link's target stays untouched.
    EXPECT_EQ(m_runner->run(ScriptTexts::musicArtwork(artworkPath)), QStringLiteral("ok"));
    EXPECT_FALSE(QFileInfo(artworkPath).isSymLink());
    QFile artwork(artworkPath);
    ASSERT_TRUE(artwork.open(QIODevice::ReadOnly));
    EXPECT_EQ(artwork.readAll(), coverBytes);
    QFile victimFile(victim);
    ASSERT_TRUE(victimFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(victimFile.readAll(), "untouched");

    // mpv is not Spotify.
    EXPECT_EQ(m_runner->run(ScriptTexts::playerTrack(ScriptPlayer::spotify)), std::nullopt);
}

TEST_F(DesktopScriptRunnerIntegrationTest, SpotifyIsAskedOnlyWhileRunningAndNeverStarted) {
    // A player the bus could start on demand: asking it must not.
    const QString marker = m_scratch.path() + QStringLiteral("/spotify-was-started");
    // A service file whose activation only creates the marker file, so any start the bus makes on
    // demand leaves a trace.
    const QString serviceFile =
        writeFile(m_dataHome + QStringLiteral("/dbus-1/services/org.mpris.MediaPlayer2.spotify.service"),
                  "[D-BUS Service]\nName=org.mpris.MediaPlayer2.spotify\nExec=/usr/bin/touch " +
                      QFile::encodeName(marker) + "\n");
    // The bus daemon reads service files only on reload, so the new file is known only after this
    // call.
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                                      QStringLiteral("/org/freedesktop/DBus"),
                                                                      QStringLiteral("org.freedesktop.DBus"),
                                                                      QStringLiteral("ReloadConfig")),
                                       QDBus::Block, 5000);

    const QString trackText = ScriptTexts::playerTrack(ScriptPlayer::spotify);
    EXPECT_EQ(m_runner->run(trackText), std::nullopt);
    EXPECT_EQ(m_runner->run(ScriptTexts::playerCommand(ScriptPlayer::spotify, PlayerCommand::playPause)),
              std::nullopt);
    // Gives an activation, had one been requested, 300 ms to run before the marker is checked.
    QTest::qWait(300);
    EXPECT_FALSE(QFileInfo::exists(marker));
    // The bus really could have started it: asking the bus to does.
    QDBusMessage start = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("StartServiceByName"));
    // Flags 0 with StartServiceByName; the marker appearing proves the service file would have
    // worked.
    start.setArguments({QStringLiteral("org.mpris.MediaPlayer2.spotify"), 0u});
    QDBusConnection::sessionBus().asyncCall(start);
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(marker); }));
    // The service file is removed and the config reloaded, so the mock below, and later tests, are
    // not shadowed by an activatable name.
    QFile::remove(serviceFile);
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                                      QStringLiteral("/org/freedesktop/DBus"),
                                                                      QStringLiteral("org.freedesktop.DBus"),
                                                                      QStringLiteral("ReloadConfig")),
                                       QDBus::Block, 5000);

    test::DBusMockService spotify;
    if (!spotify.start(QStringLiteral("org.mpris.MediaPlayer2.spotify"),
                       QStringLiteral("/org/mpris/MediaPlayer2"), playerInterface)) {
        GTEST_SKIP() << "python-dbusmock is not available";
    }
    // The title contains the runner's own field separator, and the artist is a list, so the answer
    // below shows how both are encoded.
    const QVariantMap metadata{
        {QStringLiteral("xesam:title"), QStringLiteral("Track || Live")},
        {QStringLiteral("xesam:artist"), QStringList{QStringLiteral("One"), QStringLiteral("Two")}},
        {QStringLiteral("xesam:album"), QStringLiteral("Record")},
        {QStringLiteral("mpris:artUrl"), QStringLiteral("https://i.scdn.example/image/abc")},
    };
    // The mock starts Paused, with the metadata in place, before the runner is asked anything.
    ASSERT_TRUE(spotify.call(
        QStringLiteral("AddProperties"),
        {playerInterface, QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Paused")},
                                      {QStringLiteral("Metadata"), metadata}}}));
    // PlayPause flips PlaybackStatus between Paused and Playing, so a toggle through the runner is
    // visible in the next answer.
    ASSERT_TRUE(
        spotify.call(QStringLiteral("AddMethod"),
                     {playerInterface, QStringLiteral("PlayPause"), QString(), QString(),
                      QStringLiteral("p = self.props['org.mpris.MediaPlayer2.Player']; p['PlaybackStatus'] = "
                                     "'Playing' if p['PlaybackStatus'] == 'Paused' else 'Paused'")}));

    // The runner answers what the players said last, and asks them again for the next time: a
    // change shows by the next question at the latest.
    const auto answers = [&](const std::optional<QString>& expected) {
        return waitUntil([&] { return m_runner->run(trackText) == expected; });
    };
    // "||" inside the title comes back as two U+00A6 characters, which keeps the separator
    // unambiguous. The artists are joined with ", ", the status is lower-case, and the art URL is
    // a fifth field.
    EXPECT_TRUE(answers(QStringLiteral(
        "Track \u00A6\u00A6 Live||One, Two||Record||paused||https://i.scdn.example/image/abc")))
        << m_runner->run(trackText).value_or(QStringLiteral("<nothing>")).toStdString();
    EXPECT_EQ(m_runner->run(ScriptTexts::playerCommand(ScriptPlayer::spotify, PlayerCommand::playPause)),
              std::nullopt);
    EXPECT_TRUE(answers(QStringLiteral(
        "Track \u00A6\u00A6 Live||One, Two||Record||playing||https://i.scdn.example/image/abc")));
    // Spotify is not the Music player.
    EXPECT_EQ(m_runner->run(ScriptTexts::playerTrack(ScriptPlayer::music)), std::nullopt);

    ASSERT_TRUE(spotify.call(
        QStringLiteral("UpdateProperties"),
        {playerInterface, QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Stopped")}}}));
    // A player that is on the bus but stopped answers an empty string, unlike the nullopt given
    // when no player is there.
    EXPECT_TRUE(answers(QString()));

    spotify.stop();
    // Once the mock leaves the bus, the answer goes back to nullopt.
    EXPECT_TRUE(answers(std::nullopt));
}

// ---- The Trash -------------------------------------------------------------------------------

int trashListLines(const QString& under) {
    // Counts the trash-list lines that mention `under`, so other entries in the trash are not
    // counted. -1 means the tool failed.
    const auto listing = runTool(QStringLiteral("trash-list"), {});
    if (!listing) {
        return -1;
    }
    int lines = 0;
    for (const QByteArray& line : listing->split('\n')) {
        lines += line.contains(QFile::encodeName(under)) ? 1 : 0;
    }
    return lines;
}

TEST_F(DesktopScriptRunnerIntegrationTest, TrashPutByTrashCliIsCountedAndEmptied) {
    if (QStandardPaths::findExecutable(QStringLiteral("trash-put")).isEmpty()) {
        GTEST_SKIP() << "trash-cli is not installed";
    }
    EXPECT_EQ(m_runner->run(ScriptTexts::countTrash()), QStringLiteral("0"));

    // The folder is cleared first, so leftovers from an earlier run cannot add trash-list lines.
    const QString items = QDir::cleanPath(m_dataHome + QStringLiteral("/../../trash-test"));
    QDir(items).removeRecursively();
    const QString precious = writeFile(items + QStringLiteral("/keep/precious.txt"), "mine");
    writeFile(items + QStringLiteral("/note.txt"), "note");
    writeFile(items + QStringLiteral("/folder/inner/deep.txt"), "deep");
    // A link to a folder that is kept. Trashing and emptying the link must leave the folder it
    // points to, and the file inside it, intact.
    ASSERT_TRUE(QFile::link(items + QStringLiteral("/keep"), items + QStringLiteral("/link-to-keep")));
    for (const char* name : {"note.txt", "folder", "link-to-keep"}) {
        ASSERT_TRUE(runTool(QStringLiteral("trash-put"), {items + QLatin1Char('/') + QLatin1String(name)}))
            << name;
    }
    const QString under = QDir::cleanPath(items);
    // Three entries: the note, the folder tree counted once, and the link.
    ASSERT_EQ(trashListLines(under), 3);
    EXPECT_EQ(m_runner->run(ScriptTexts::countTrash()), QStringLiteral("3"));

    test::waitForFileClockTick();
    // Emptying answers nothing and returns before the work is done.
    EXPECT_EQ(m_runner->run(ScriptTexts::emptyTrash()), std::nullopt);
    // The emptying goes on after the answer, on a worker, until it has really ended.
    ASSERT_TRUE(QTest::qWaitFor([] { return !platform::TrashEmptier::shared().isEmptying(); }, 60000));
    EXPECT_EQ(trashListLines(under), 0);
    EXPECT_EQ(m_runner->run(ScriptTexts::countTrash()), QStringLiteral("0"));
    QFile kept(precious);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The link's target survives emptying with its contents unchanged.
    EXPECT_EQ(kept.readAll(), "mine");
}

TEST_F(DesktopScriptRunnerIntegrationTest, OpeningTheTrashAsksTheRunningFileManager) {
    const QString log = m_scratch.path() + QStringLiteral("/show-folders.log");
    test::DBusMockService fileManager;
    if (!fileManager.start(QStringLiteral("org.freedesktop.FileManager1"),
                           QStringLiteral("/org/freedesktop/FileManager1"),
                           QStringLiteral("org.freedesktop.FileManager1"))) {
        GTEST_SKIP() << "python-dbusmock is not available";
    }
    // ShowFolders with signature "ass" writes the URIs joined by spaces, then "|", then the
    // startup id, into the log.
    ASSERT_TRUE(fileManager.call(QStringLiteral("AddMethod"),
                                 {QStringLiteral("org.freedesktop.FileManager1"),
                                  QStringLiteral("ShowFolders"), QStringLiteral("ass"), QString(),
                                  QStringLiteral("open(%1, 'w').write(' '.join(args[0]) + '|' + args[1])")
                                      .arg(QStringLiteral("'") + log + QStringLiteral("'"))}));
    EXPECT_EQ(m_runner->run(ScriptTexts::openTrash()), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(log); }));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "trash:///|");
}

// A file manager that is not running yet is started by the bus for the user's click.
TEST_F(DesktopScriptRunnerIntegrationTest, TheBusStartsTheFileManagerToShowTheTrash)
{
    if (!QFileInfo(python).isExecutable()) {
        GTEST_SKIP() << "python3 is not available";
    }
    // The name must be unowned, so the only way the call can succeed is for the bus to start the
    // service.
    ASSERT_FALSE(test::sessionNameHasOwner(QStringLiteral("org.freedesktop.FileManager1")));
    const QString log = m_scratch.path() + QStringLiteral("/show-folders.log");
    // The script quits 200 ms after answering, so the started process does not outlive the test.
    const QString fileManager = writeFile(m_scratch.path() + QStringLiteral("/file-manager.py"), R"(
import dbus, dbus.service, dbus.mainloop.glib, sys
from gi.repository import GLib
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
loop = GLib.MainLoop()
bus = dbus.SessionBus()
class FileManager(dbus.service.Object):
    @dbus.service.method('org.freedesktop.FileManager1', in_signature='ass', out_signature='')
    def ShowFolders(self, uris, startup_id):
        open(sys.argv[1], 'w').write(' '.join(uris) + '|' + startup_id)
        GLib.timeout_add(200, loop.quit)
FileManager(bus, '/org/freedesktop/FileManager1')
name = dbus.service.BusName('org.freedesktop.FileManager1', bus)
loop.run()
)");
    // The bus of the integration tests looks for services in this process's data folder.
    writeFile(m_dataHome + QStringLiteral("/dbus-1/services/org.freedesktop.FileManager1.service"),
              "[D-BUS Service]\nName=org.freedesktop.FileManager1\nExec=" + QFile::encodeName(python) + ' ' +
                  QFile::encodeName(fileManager) + ' ' + QFile::encodeName(log) + '\n');

    EXPECT_EQ(m_runner->run(ScriptTexts::openTrash()), std::nullopt);
    // Bus activation starts a Python process, so the wait is longer: up to 20 s.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(log).size() > 0; }, 20000));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "trash:///|");
    // Removed so that later tests, which expect no file manager, are not served by this one.
    QFile::remove(m_dataHome + QStringLiteral("/dbus-1/services/org.freedesktop.FileManager1.service"));
}

class TrashHandlerTest : public DesktopScriptRunnerIntegrationTest {
protected:
    // Installs a desktop handler that records its arguments, the default for `types`.
    void installHandler(const QByteArrayList& types)
    {
        // The handler writes each argument on its own line into m_log, so the log shows exactly
        // what GIO passed.
        const QString handler =
            writeFile(m_scratch.path() + QStringLiteral("/handler"),
                      "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + QFile::encodeName(m_log) + "\"\n", true);
        // Exec takes %u, so GIO may hand over a URL. MimeType lists every type the handler is made
        // default for.
        writeFile(m_dataHome + QStringLiteral("/applications/orvik-test-files.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Files\nExec=" + QFile::encodeName(handler) +
                      " %u\nMimeType=" + types.join(';') + ";\n");
        QByteArray defaults = "[Default Applications]\n";
        for (const QByteArray& type : types) {
            defaults += type + "=orvik-test-files.desktop\n";
        }
        // mimeapps.list makes the entry the default for each type given.
        writeFile(m_configHome + QStringLiteral("/mimeapps.list"), defaults);
    }
    QByteArray handlerArguments()
    {
        // An empty result means the handler did not write within the wait.
        if (!waitUntil([&] { return QFileInfo(m_log).size() > 0; })) {
            return {};
        }
        QFile file(m_log);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Initialized from m_scratch, which the base class has already constructed.
    const QString m_log = m_scratch.path() + QStringLiteral("/handler.log");
};

TEST_F(TrashHandlerTest, WithoutAFileManagerTheTrashHandlerIsLaunched)
{
    ASSERT_FALSE(test::sessionNameHasOwner(QStringLiteral("org.freedesktop.FileManager1")));
    installHandler({"x-scheme-handler/trash", "inode/directory"});
    test::LogCapture log;
    // With no file manager on the bus, the trash URL goes to the trash scheme handler.
    EXPECT_EQ(m_runner->run(ScriptTexts::openTrash()), std::nullopt);
    EXPECT_EQ(handlerArguments(), "trash:///\n");
    // No file manager at all on the bus is no failure to report.
    EXPECT_EQ(log.warnings(), QStringList());
}

TEST_F(TrashHandlerTest, AFileManagerThatRefusesIsReportedOnceAndTheHandlerOpensTheTrash)
{
    test::DBusMockService fileManager;
    if (!fileManager.start(QStringLiteral("org.freedesktop.FileManager1"),
                           QStringLiteral("/org/freedesktop/FileManager1"),
                           QStringLiteral("org.freedesktop.FileManager1"))) {
        GTEST_SKIP() << "python-dbusmock is not available";
    }
    // ShowFolders always raises AccessDenied with the text "not now".
    ASSERT_TRUE(fileManager.call(QStringLiteral("AddMethod"),
                                 {QStringLiteral("org.freedesktop.FileManager1"),
                                  QStringLiteral("ShowFolders"), QStringLiteral("ass"), QString(),
                                  QStringLiteral("raise dbus.exceptions.DBusException('not now', "
                                                 "name='org.freedesktop.DBus.Error.AccessDenied')")}));
    installHandler({"x-scheme-handler/trash", "inode/directory"});

    test::LogCapture log;
    for (int click = 0; click < 2; ++click) {
        // The log is removed each time, so handlerArguments waits for this click's write rather
        // than the last one.
        QFile::remove(m_log);
        EXPECT_EQ(m_runner->run(ScriptTexts::openTrash()), std::nullopt);
        EXPECT_EQ(handlerArguments(), "trash:///\n");
    }
    const QStringList reports =
        log.warningsContaining(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    // Two refusals produce one warning, and both clicks still reach the handler.
    ASSERT_EQ(reports.size(), 1) << log.warnings().join(u'\n').toStdString();
    EXPECT_TRUE(reports.constFirst().contains(QStringLiteral("not now")));
}

// Only a folder handler: the Trash it has to show is made first, private as the Trash must be.
TEST_F(TrashHandlerTest, TheTrashFolderMadeForTheFolderHandlerIsPrivate)
{
    // SetUp deleted the home trash, so the runner has to create it.
    ASSERT_FALSE(QFileInfo::exists(platform::Trash::homeTrashPath()));
    installHandler({"inode/directory"});
    EXPECT_EQ(m_runner->run(ScriptTexts::openTrash()), std::nullopt);
    const QString files = platform::Trash::homeTrashPath() + QStringLiteral("/files");
    // GIO hands a local folder over as a path or as a URL, as the handler's entry allows.
    const QByteArray opened = handlerArguments();
    // The handler may receive either a plain path or a file URL.
    EXPECT_TRUE(opened == QFile::encodeName(files) + '\n' ||
                opened == QUrl::fromLocalFile(files).toEncoded() + '\n')
        << opened.toStdString();
    for (const QString& folder : {platform::Trash::homeTrashPath(), files,
                                  platform::Trash::homeTrashPath() + QStringLiteral("/info")}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0) << folder.toStdString();
        // Masking with 07777 keeps the permission, set-id and sticky bits, so exactly 0700 is
        // required on the trash folder, files and info.
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder.toStdString();
    }
}

// ---- Appearance ------------------------------------------------------------------------------

TEST_F(DesktopScriptRunnerIntegrationTest, DarkModeTogglesTheSettingAndReadsThePortalFirst) {
    if (!platform::ColorSchemeSetting::hasSetting()) {
        GTEST_SKIP() << "the org.gnome.desktop.interface schema is not installed";
    }
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    // Reads the value through the gsettings tool, from the same key file, rather than through this
    // process's cached view. "<failed>" marks a failed run.
    const auto settingInFile = [&] {
        return runTool(gsettings, {QStringLiteral("get"), platform::ColorSchemeSetting::schemaId,
                                   platform::ColorSchemeSetting::key})
            .value_or("<failed>")
            .trimmed();
    };
    ASSERT_EQ(qgetenv("GSETTINGS_BACKEND"), "keyfile");
    // Starts from light, so the first toggle must give 'prefer-dark'.
    ASSERT_TRUE(platform::ColorSchemeSetting::setDark(false));

    // No portal here: the setting itself is read and flipped.
    EXPECT_EQ(m_runner->run(ScriptTexts::toggleDarkMode()), std::nullopt);
    EXPECT_EQ(settingInFile(), "'prefer-dark'");
    EXPECT_EQ(m_runner->run(ScriptTexts::toggleDarkMode()), std::nullopt);
    EXPECT_EQ(settingInFile(), "'default'");

    // A portal speaks for the desktop: its answer decides which way the toggle goes.
    for (const uint portalScheme : {1u, 2u}) {
        test::DBusMockService portal;
        if (!portal.start(QStringLiteral("org.freedesktop.portal.Desktop"),
                          QStringLiteral("/org/freedesktop/portal/desktop"),
                          QStringLiteral("org.freedesktop.portal.Settings"))) {
            GTEST_SKIP() << "python-dbusmock is not available";
        }
        ASSERT_TRUE(
            portal.call(QStringLiteral("AddMethod"),
                        {QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"),
                         QStringLiteral("ss"), QStringLiteral("v"),
                         QStringLiteral("ret = dbus.UInt32(%1, variant_level=2)").arg(portalScheme)}));
        const platform::ColorSchemeSetting scheme(QDBusConnection::sessionBus());
        EXPECT_EQ(scheme.portalIsDark(QDeadlineTimer(3000)), portalScheme == 1u);

        // The setting says the opposite of the portal, so the portal's word is what counts.
        ASSERT_TRUE(platform::ColorSchemeSetting::setDark(portalScheme != 1u));
        EXPECT_EQ(m_runner->run(ScriptTexts::toggleDarkMode()), std::nullopt);
        // Portal dark (1) toggles the setting to 'default'; portal not dark (2) toggles it to
        // 'prefer-dark'.
        EXPECT_EQ(settingInFile(), portalScheme == 1u ? "'default'" : "'prefer-dark'") << portalScheme;
        // Stopped each round so the next round's mock can take the same bus name.
        portal.stop();
    }
}

// ---- Output mute -----------------------------------------------------------------------------

// A sound server for the test: a real PulseAudio with a null output when it can start here,
// else a stand-in client on PATH that keeps the mute state in a file.
class SoundServer {
public:
    explicit SoundServer(const QString& folder)
        : m_folder(folder) {}

    // pulseaudio must start with a null sink and the native protocol and then answer `pactl info`.
    // Otherwise a pactl script is put first on PATH.
    bool start() {
        const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (!pulseaudio.isEmpty() &&
            m_server.start(QFile::encodeName(pulseaudio),
                           {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                            QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"),
                            QStringLiteral("--use-pid-file=no"), QStringLiteral("-L"),
                            QStringLiteral("module-null-sink sink_name=testsink"), QStringLiteral("-L"),
                            QStringLiteral("module-native-protocol-unix")}) &&
            waitUntil(
                [] { return runTool(QStringLiteral("pactl"), {QStringLiteral("info")}).has_value(); })) {
            m_real = true;
            return true;
        }
        // Stops a pulseaudio that started but never answered before the script takes its place.
        m_server.stop();
        const QString bin = m_folder + QStringLiteral("/bin");
        QDir().mkpath(bin);
        QFile standIn(bin + QStringLiteral("/pactl"));
        if (!standIn.open(QIODevice::WriteOnly)) {
            return false;
        }
        // The script keeps the mute state as a file named muted beside itself. get-sink-mute
        // prints "Mute: yes" or "Mute: no", toggle creates or removes the file, and anything else
        // exits 1.
        standIn.write(
            "#!/bin/sh\n"
            "state=\"$(dirname \"$0\")/muted\"\n"
            "case \"$1 $2 $3\" in\n"
            "'get-sink-mute @DEFAULT_SINK@ ') [ -e \"$state\" ] && echo 'Mute: yes' || echo 'Mute: no' ;;\n"
            "'set-sink-mute @DEFAULT_SINK@ toggle') [ -e \"$state\" ] && rm \"$state\" || touch \"$state\" "
            ";;\n"
            "*) exit 1 ;;\n"
            "esac\n");
        standIn.close();
        standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The old PATH is kept only when it is changed. The destructor puts it back and leaves it
        // untouched when the real server ran.
        m_path = std::make_unique<QByteArray>(qgetenv("PATH"));
        qputenv("PATH", QFile::encodeName(bin) + ':' + *m_path);
        return true;
    }
    ~SoundServer() {
        if (m_path) {
            qputenv("PATH", *m_path);
        }
    }
    bool isReal() const { return m_real; }

private:
    QString m_folder;
    ChildProcess m_server;
    // Non-null only after PATH was changed, which is what tells the destructor to restore it.
    std::unique_ptr<QByteArray> m_path;
    bool m_real = false;
};

TEST_F(DesktopScriptRunnerIntegrationTest, MuteIsReadAndToggledOnTheDefaultOutput) {
    SoundServer server(m_scratch.path());
    ASSERT_TRUE(server.start());
    std::cout << "[ sound    ] "
              << (server.isReal() ? "real PulseAudio with a null sink" : "stand-in pactl on PATH")
              << std::endl;
    RecordProperty("soundServer", server.isReal() ? "pulseaudio" : "stand-in");
    const auto muteOnServer = [] {
        return runTool(QStringLiteral("pactl"),
                       {QStringLiteral("get-sink-mute"), QStringLiteral("@DEFAULT_SINK@")},
                       [] {
                           auto environment = QProcessEnvironment::systemEnvironment();
                           environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
                           return environment;
                       }())
            .value_or("<failed>")
            .trimmed();
    };

    // A fresh null sink, or a script with no state file, starts unmuted.
    EXPECT_EQ(m_runner->run(ScriptTexts::outputMuted()), QStringLiteral("false"));
    EXPECT_EQ(m_runner->run(ScriptTexts::toggleOutputMute()), std::nullopt);
    EXPECT_EQ(muteOnServer(), "Mute: yes");
    EXPECT_EQ(m_runner->run(ScriptTexts::outputMuted()), QStringLiteral("true"));
    EXPECT_EQ(m_runner->run(ScriptTexts::toggleOutputMute()), std::nullopt);
    EXPECT_EQ(muteOnServer(), "Mute: no");
    EXPECT_EQ(m_runner->run(ScriptTexts::outputMuted()), QStringLiteral("false"));
}

TEST_F(DesktopScriptRunnerIntegrationTest, AClientThatHangsIsStoppedAndAnswersNothing) {
    // A client that sleeps 30 s and never answers.
    const QString hanging =
        writeFile(m_scratch.path() + QStringLiteral("/hanging-pactl"), "#!/bin/sh\nexec sleep 30\n", true);
    // A 300 ms timeout for the given mute program. Each call must give up and answer nullopt.
    const auto runner = makeRunner({.muteProgram = hanging, .timeoutMs = 300});
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(runner->run(ScriptTexts::outputMuted()), std::nullopt);
    EXPECT_EQ(runner->run(ScriptTexts::toggleOutputMute()), std::nullopt);
    // Both calls together finish well under the 30 s sleep, so the hanging client was stopped
    // instead of waited for.
    EXPECT_LT(elapsed.elapsed(), 10000) << "the client was waited for to its end";
}

} // namespace
} // namespace orvik
