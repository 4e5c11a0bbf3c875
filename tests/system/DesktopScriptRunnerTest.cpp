/*
 * Tests a runner that acts only on exact script texts, acting on the desktop: it sets the system
 * dock's autohide in a defaults domain, counts and empties the home trash, and reads media player
 * state. The fixture gives each test its own home and runtime folder, a defaults store under the
 * config home, and a runner with no session bus and only the home trash, so player texts get no
 * answer. The track answer and the field escaping are checked directly, with no fixture. The last
 * test checks that runAppleScript goes to whichever recording runner is currently installed.
 */
#include "system/DesktopScriptRunner.h"

#include "RecordingScriptRunner.h"
#include "TempHomeTest.h"
#include "platform/files/Defaults.h"
#include "platform/files/Trash.h"
#include "system/ScriptRunner.h"
#include "system/ScriptTexts.h"

#include "FileClock.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>

namespace orvik {
namespace {

using platform::MprisPlayerState;

class DesktopScriptRunnerTest : public test::TempHomeTest {
protected:
    // XDG_RUNTIME_DIR is set before the defaults and runner are made, so the artwork path used in
    // the later tests resolves into this test's own runtime folder.
    void SetUp() override {
        TempHomeTest::SetUp();
        ASSERT_TRUE(m_runtime.isValid());
        m_runtimeEnvironment =
            std::make_unique<test::ScopedEnvironment>("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        m_defaults = std::make_unique<platform::Defaults>(configHome() + QStringLiteral("/orvik"));
        // No session bus, and only the home trash: nothing outside the test's home is touched.
        m_runner = std::make_unique<DesktopScriptRunner>(
            QDBusConnection(QStringLiteral("orvik-test-no-bus")), *m_defaults,
            DesktopScriptRunner::Options{.trash = platform::Trash([] { return QStringList(); })});
    }
    // Releases in the reverse order of SetUp, so the runner goes before the defaults it was built
    // from, and the runtime variable is restored last.
    void TearDown() override {
        m_runner.reset();
        m_defaults.reset();
        m_runtimeEnvironment.reset();
        TempHomeTest::TearDown();
    }

    QString trashFiles() const { return dataHome() + QStringLiteral("/Trash/files"); }

    // Puts an item into the home trash the way a file manager does: the item under files/ and
    // its description under info/.
    void putInTrash(const QString& name) const {
        // Writes only the description; callers write the item itself under files/. For "note.txt"
        // this writes info/note.txt.trashinfo with Path=/somewhere/note.txt.
        writeFile(QStringLiteral(".local/share/Trash/info/") + name + QStringLiteral(".trashinfo"),
                  "[Trash Info]\nPath=/somewhere/" + name.toUtf8() + "\nDeletionDate=2024-01-02T03:04:05\n");
    }

    QTemporaryDir m_runtime;
    std::unique_ptr<test::ScopedEnvironment> m_runtimeEnvironment;
    std::unique_ptr<platform::Defaults> m_defaults;
    std::unique_ptr<DesktopScriptRunner> m_runner;
};

// Anything but the exact texts is not a script the dock knows: no answer and no effect.
TEST_F(DesktopScriptRunnerTest, TextsThatAreNotExactlyKnownDoNothing) {
    putInTrash(QStringLiteral("kept.txt"));
    writeFile(QStringLiteral(".local/share/Trash/files/kept.txt"), "x");
    const QString strayArtwork = homePath() + QStringLiteral("/orvik-artwork");

    // Each text differs from a known script in a single way: a trailing newline, a different
    // wording, a leading space, "yes" in place of "true", a shell command, an artwork path outside
    // the private folder, or no text at all.
    const QString texts[] = {
        ScriptTexts::emptyTrash() + QLatin1Char('\n'),
        QStringLiteral("tell application \"finder\" to empty trash"),
        QStringLiteral(" ") + ScriptTexts::emptyTrash(),
        ScriptTexts::setSystemDockAutohide(true).replace(QStringLiteral("true"), QStringLiteral("yes")),
        QStringLiteral("do shell script \"touch ") + strayArtwork + QStringLiteral("\""),
        // The artwork text is taken only for the private artwork file.
        ScriptTexts::musicArtwork(strayArtwork),
        ScriptTexts::musicArtwork(QStringLiteral("/tmp/orvik-artwork")),
        QString(),
    };
    for (const QString& text : texts) {
        EXPECT_EQ(m_runner->run(text), std::nullopt) << text.toStdString();
    }
    // None of the texts had any effect: the trashed item is still there, no stray file was created
    // and the dock domain was never written.
    EXPECT_TRUE(QFileInfo::exists(trashFiles() + QStringLiteral("/kept.txt")));
    EXPECT_FALSE(QFileInfo::exists(strayArtwork));
    EXPECT_FALSE(m_defaults->domainExists(DesktopScriptRunner::systemDockDomain));
}

TEST_F(DesktopScriptRunnerTest, SystemDockAutohideIsSetInItsDomainAndAnswered) {
    // The answer echoes the value that was stored, as "true" or "false".
    EXPECT_EQ(m_runner->run(ScriptTexts::setSystemDockAutohide(true)), QStringLiteral("true"));
    EXPECT_TRUE(m_defaults->boolValue(QStringLiteral("autohide"), DesktopScriptRunner::systemDockDomain));
    EXPECT_EQ(m_runner->run(ScriptTexts::setSystemDockAutohide(false)), QStringLiteral("false"));
    // Checking contains as well shows that false is stored as a value, not just read back as a
    // missing key.
    EXPECT_TRUE(m_defaults->contains(QStringLiteral("autohide"), DesktopScriptRunner::systemDockDomain));
    EXPECT_FALSE(m_defaults->boolValue(QStringLiteral("autohide"), DesktopScriptRunner::systemDockDomain));
}

TEST_F(DesktopScriptRunnerTest, TrashIsCountedAndEmptiedWithoutFollowingLinks) {
    // No trash folder yet: an empty Trash, not a failure.
    EXPECT_EQ(m_runner->run(ScriptTexts::countTrash()), QStringLiteral("0"));

    const QString outside = writeFile(QStringLiteral("Documents/keep/precious.txt"), "mine");
    putInTrash(QStringLiteral("note.txt"));
    writeFile(QStringLiteral(".local/share/Trash/files/note.txt"), "note");
    putInTrash(QStringLiteral("folder"));
    writeFile(QStringLiteral(".local/share/Trash/files/folder/inner/deep.txt"), "deep");
    putInTrash(QStringLiteral("link"));
    // The link points at the folder holding precious.txt, so emptying the trash must remove the
    // link without going through it.
    ASSERT_TRUE(QFile::link(QFileInfo(outside).path(), trashFiles() + QStringLiteral("/link")));

    // Three top-level items are counted: the file, the folder and the link; deep.txt inside the
    // folder is not counted on its own.
    EXPECT_EQ(m_runner->run(ScriptTexts::countTrash()), QStringLiteral("3"));
    test::waitForFileClockTick();
    // Emptying gives no answer, even when it succeeds.
    EXPECT_EQ(m_runner->run(ScriptTexts::emptyTrash()), std::nullopt);
    // The emptying goes on after the answer, on a worker, until it has really ended.
    ASSERT_TRUE(QTest::qWaitFor([] { return !platform::TrashEmptier::shared().isEmptying(); }, 60000));
    EXPECT_EQ(m_runner->run(ScriptTexts::countTrash()), QStringLiteral("0"));
    // The descriptions under info/ are removed too, including hidden and system entries.
    EXPECT_TRUE(QDir(dataHome() + QStringLiteral("/Trash/info"))
                    .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    QFile precious(outside);
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(precious.readAll(), "mine");
}

TEST_F(DesktopScriptRunnerTest, PlayerTextsWithoutABusAnswerNothing) {
    for (const ScriptPlayer player : {ScriptPlayer::spotify, ScriptPlayer::music}) {
        EXPECT_EQ(m_runner->run(ScriptTexts::playerTrack(player)), std::nullopt);
        EXPECT_EQ(m_runner->run(ScriptTexts::playerCommand(player, PlayerCommand::playPause)), std::nullopt);
    }
    const QString artwork = ScriptTexts::musicArtworkPath();
    ASSERT_FALSE(artwork.isEmpty());
    EXPECT_EQ(m_runner->run(ScriptTexts::musicArtwork(artwork)), std::nullopt);
    // Without a bus, no artwork file is written to the private path either.
    EXPECT_FALSE(QFileInfo::exists(artwork));
}

TEST_F(DesktopScriptRunnerTest, ArtworkFileLivesInThePrivateFolder) {
    const QString artwork = ScriptTexts::musicArtworkPath();
    EXPECT_EQ(artwork, m_runtime.path() + QStringLiteral("/orvik/orvik-artwork"));
    struct stat info {};
    // lstat, not stat, so a symlink in place of the folder would fail the directory check.
    ASSERT_EQ(::lstat(QFile::encodeName(QFileInfo(artwork).path()).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Only the owner may read, write or enter the folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

struct TrackCase {
    const char* name;
    MprisPlayerState state;
    ScriptPlayer player;
    QString answer;
};

TEST(DesktopScriptRunnerTrackTest, TrackAnswersFollowThePlayersReport) {
    // The helper always sets the second member to true; the "no track" case builds its state by
    // hand with false.
    const auto state = [](QString status, QString title, QStringList artists, QString album, QString art) {
        return MprisPlayerState{status, true, title, artists, album, art};
    };
    // Fields are joined by "||": title, artists joined by ", ", album, lowercase status, and for
    // Spotify the artwork URL as a fifth field. Music answers with four fields and drops its
    // artwork. Stopped, untitled or trackless states answer an empty string.
    const TrackCase cases[] = {
        {"playing on Spotify", state("Playing", "Song", {"Band"}, "Album", "https://i.example/a.jpg"),
         ScriptPlayer::spotify, "Song||Band||Album||playing||https://i.example/a.jpg"},
        {"paused without artwork", state("Paused", "Song", {"Band"}, "Album", ""), ScriptPlayer::spotify,
         "Song||Band||Album||paused||"},
        {"Music has four fields", state("Playing", "Song", {"A", "B"}, "", "file:///x.png"),
         ScriptPlayer::music, "Song||A, B||||playing"},
        {"stopped", state("Stopped", "Song", {"Band"}, "Album", ""), ScriptPlayer::music, ""},
        {"no title", state("Playing", "", {"Band"}, "Album", ""), ScriptPlayer::spotify, ""},
        {"no track", MprisPlayerState{"Playing", false, {}, {}, {}, {}}, ScriptPlayer::music, ""},
    };
    for (const TrackCase& c : cases) {
        EXPECT_EQ(DesktopScriptRunner::trackAnswer(c.state, c.player), c.answer) << c.name;
    }
}

// Titles with vertical bars must not shift the fields the caller splits apart.
TEST(DesktopScriptRunnerTrackTest, BarsInFieldsKeepTheFieldsApart) {
    struct Case {
        QString field;
        QString safe;
    };
    // A bar is replaced by U+00A6 only when it touches another bar or ends the field. "|Intro" is
    // kept because "Album" + "||" + "|Intro" still splits at the first "||" and leaves "|Intro".
    // "Live|" would give "Live|||", which splits one bar too early.
    const Case cases[] = {
        {QStringLiteral("A | B"), QStringLiteral("A | B")},
        {QStringLiteral("A||B"), QStringLiteral("A\u00A6\u00A6B")},
        {QStringLiteral("Live|"), QStringLiteral("Live\u00A6")},
        {QStringLiteral("|Intro"), QStringLiteral("|Intro")},
        {QStringLiteral("|"), QStringLiteral("\u00A6")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopScriptRunner::separableField(c.field), c.safe) << c.field.toStdString();
        const MprisPlayerState state{QStringLiteral("Playing"), true, c.field, {c.field}, c.field, {}};
        // The same field fills title, artists and album, so every split part must come out as the
        // escaped field.
        const QStringList parts = DesktopScriptRunner::trackAnswer(state, ScriptPlayer::music)
                                      .split(ScriptTexts::trackFieldSeparator());
        ASSERT_EQ(parts.size(), 4) << c.field.toStdString();
        EXPECT_EQ(parts[0], c.safe);
        EXPECT_EQ(parts[1], c.safe);
        EXPECT_EQ(parts[2], c.safe);
        EXPECT_EQ(parts[3], QStringLiteral("playing"));
    }
}

TEST(ScriptRunnerTest, RunAppleScriptRunsEveryCallOnTheInstalledRunner) {
    test::RecordingScriptRunner outer;
    outer.answer(ScriptTexts::countTrash(), QStringLiteral("2"));
    outer.answer(ScriptTexts::outputMuted(), QString());
    {
        // The inner runner has no answer registered for the text, so while it is installed the
        // call returns no answer but is still recorded.
        test::RecordingScriptRunner inner;
        EXPECT_EQ(runAppleScript(ScriptTexts::countTrash()), std::nullopt);
        EXPECT_EQ(inner.texts(), QStringList{ScriptTexts::countTrash()});
    }
    // Once the inner runner is destroyed, the outer one is the shared runner again.
    EXPECT_EQ(&ScriptRunner::shared(), &outer);
    EXPECT_EQ(runAppleScript(ScriptTexts::countTrash()), QStringLiteral("2"));
    EXPECT_EQ(runAppleScript(ScriptTexts::countTrash()), QStringLiteral("2"));
    // An empty answer is an answer.
    EXPECT_EQ(runAppleScript(ScriptTexts::outputMuted()), QString());
    // The inner runner's call does not appear in the outer's record, so the outer holds three
    // texts: two counts and one mute query.
    EXPECT_EQ(outer.count(ScriptTexts::countTrash()), 2);
    EXPECT_EQ(outer.texts().size(), 3);
}

} // namespace
} // namespace orvik
