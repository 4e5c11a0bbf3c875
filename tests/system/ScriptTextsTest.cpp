/*
 * Tests ScriptTexts, which builds AppleScript texts for the trash, appearance, volume, dock and
 * music players. The builders are checked character for character. Quoted paths are checked to
 * stay inside a single string literal. Player command names are checked to convert to commands and
 * back.
 */
#include "system/ScriptTexts.h"

#include <gtest/gtest.h>

#include <QString>

namespace orvik {
namespace {

// Pairs a builder's output with the exact UTF-8 text it must equal; the name labels a failing
// case.
struct ExactText {
    const char* name;
    QString built;
    const char* expected;
};

// The texts exactly as the dock's callers must send them, character for character.
TEST(ScriptTextsTest, BuildersGiveTheExactTexts) {
    // The builders run while the array is initialised, so each case compares text that has already
    // been built.
    const ExactText cases[] = {
        {"open trash", ScriptTexts::openTrash(),
         "tell application \"Finder\"\n    activate\n    open trash\nend tell"},
        {"count trash", ScriptTexts::countTrash(), "tell application \"Finder\" to count items of trash"},
        {"empty trash", ScriptTexts::emptyTrash(), "tell application \"Finder\" to empty trash"},
        {"dark mode", ScriptTexts::toggleDarkMode(),
         "tell application \"System Events\" to tell appearance preferences to set dark mode to not dark "
         "mode"},
        {"toggle mute", ScriptTexts::toggleOutputMute(),
         "set volume output muted (not (output muted of (get volume settings)))"},
        {"read mute", ScriptTexts::outputMuted(), "output muted of (get volume settings)"},
        {"autohide on", ScriptTexts::setSystemDockAutohide(true),
         "tell application \"System Events\" to set autohide of dock preferences to true"},
        {"autohide off", ScriptTexts::setSystemDockAutohide(false),
         "tell application \"System Events\" to set autohide of dock preferences to false"},
        {"spotify track", ScriptTexts::playerTrack(ScriptPlayer::spotify),
         "tell application \"Spotify\"\n"
         "    if player state is stopped then return \"\"\n"
         "    try\n"
         "        set t to current track\n"
         "        return (name of t) & \"||\" & (artist of t) & \"||\" & (album of t) & \"||\" & (player "
         "state as "
         "string) & \"||\" & (artwork url of t)\n"
         "    on error\n"
         "        return \"\"\n"
         "    end try\n"
         "end tell"},
        {"music track", ScriptTexts::playerTrack(ScriptPlayer::music),
         "tell application \"Music\"\n"
         "    if player state is stopped then return \"\"\n"
         "    try\n"
         "        set t to current track\n"
         "        return (name of t) & \"||\" & (artist of t) & \"||\" & (album of t) & \"||\" & (player "
         "state as "
         "string)\n"
         "    on error\n"
         "        return \"\"\n"
         "    end try\n"
         "end tell"},
        {"music artwork", ScriptTexts::musicArtwork(QStringLiteral("/run/user/1000/orvik/orvik-artwork")),
         "tell application \"Music\"\n"
         "    try\n"
         "        set d to raw data of artwork 1 of current track\n"
         "    on error\n"
         "        return \"\"\n"
         "    end try\n"
         "end tell\n"
         "set f to open for access (POSIX file \"/run/user/1000/orvik/orvik-artwork\") with write "
         "permission\n"
         "set eof f to 0\n"
         "write d to f\n"
         "close access f\n"
         "return \"ok\""},
        {"spotify playpause", ScriptTexts::playerCommand(ScriptPlayer::spotify, PlayerCommand::playPause),
         "tell application \"Spotify\" to playpause"},
        {"spotify next", ScriptTexts::playerCommand(ScriptPlayer::spotify, PlayerCommand::nextTrack),
         "tell application \"Spotify\" to next track"},
        {"music previous", ScriptTexts::playerCommand(ScriptPlayer::music, PlayerCommand::previousTrack),
         "tell application \"Music\" to previous track"},
    };
    for (const ExactText& text : cases) {
        // The expected literal is decoded as UTF-8 before comparing, so any non-ASCII character
        // would be compared as text.
        EXPECT_EQ(text.built, QString::fromUtf8(text.expected)) << text.name;
    }
}

// A path is data, not script: whatever it holds must stay inside its string literal.
TEST(ScriptTextsTest, PathsAreQuotedNotSpliced) {
    struct Case {
        QString path;
        QString literal;
    };
    // The second path tries to close the literal early with `")` and start a new command on a new
    // line. quoted escapes the quotes as \" and the newline as \n, so everything stays inside one
    // literal. Backslashes are doubled and a tab becomes \t.
    const Case cases[] = {
        {QStringLiteral("/tmp/plain"), QStringLiteral("\"/tmp/plain\"")},
        {QStringLiteral("/tmp/a\") with write permission\ndo shell script \"rm"),
         QStringLiteral("\"/tmp/a\\\") with write permission\\ndo shell script \\\"rm\"")},
        {QStringLiteral("/tmp/back\\slash"), QStringLiteral("\"/tmp/back\\\\slash\"")},
        {QStringLiteral("/tmp/tab\there"), QStringLiteral("\"/tmp/tab\\there\"")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScriptTexts::quoted(c.path), c.literal);
        // Builds the artwork script around each path to check the literal inside the real text as
        // well as on its own.
        const QString script = ScriptTexts::musicArtwork(c.path);
        // The literal must sit exactly between "(POSIX file " and ") with write", with nothing
        // spliced in.
        EXPECT_TRUE(
            script.contains(QStringLiteral("(POSIX file ") + c.literal + QStringLiteral(") with write")));
        // The text keeps its twelve lines whatever the path holds.
        EXPECT_EQ(script.count(u'\n'), 11);
    }
}

TEST(ScriptTextsTest, CommandNamesRoundTrip) {
    for (const PlayerCommand command :
         {PlayerCommand::playPause, PlayerCommand::nextTrack, PlayerCommand::previousTrack}) {
        // Each of the three commands must come back from its own name unchanged.
        EXPECT_EQ(ScriptTexts::playerCommandFromName(ScriptTexts::playerCommandName(command)), command);
    }
    // A name outside the known set gives nullopt rather than some default command.
    EXPECT_EQ(ScriptTexts::playerCommandFromName(QStringLiteral("stop")), std::nullopt);
    // "PlayPause" gives nullopt as well, so this capitalisation is not accepted as a command name.
    EXPECT_EQ(ScriptTexts::playerCommandFromName(QStringLiteral("PlayPause")), std::nullopt);
}

} // namespace
} // namespace orvik
