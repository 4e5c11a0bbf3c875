#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Every script text the dock sends through runAppleScript(), in one place. The callers and the
// runner's table both build their texts with these functions, so the two cannot drift apart:
// a text built any other way is unknown to the runner and does nothing.
//
// Variable parts are typed; text that comes from outside (a file path) is written as a quoted
// string literal with its quotation marks and backslashes escaped, never spliced in raw.

namespace orvik {

// The music players the now-playing widget talks to, in the order they are asked.
enum class ScriptPlayer { spotify, music };

// The commands the now-playing widget sends to a player.
enum class PlayerCommand { playPause, nextTrack, previousTrack };

namespace ScriptTexts {

// The separator between the fields of a player's track answer.
inline QString trackFieldSeparator() {
    return QStringLiteral("||");
}

// `text` as a script string literal: in double quotation marks, with backslashes, quotation
// marks and line breaks escaped.
inline QString quoted(const QString& text) {
    QString literal;
    literal.reserve(text.size() + 2);
    literal += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            literal += QStringLiteral("\\\\");
            break;
        case u'"':
            literal += QStringLiteral("\\\"");
            break;
        case u'\n':
            literal += QStringLiteral("\\n");
            break;
        case u'\r':
            literal += QStringLiteral("\\r");
            break;
        case u'\t':
            literal += QStringLiteral("\\t");
            break;
        default:
            literal += c;
        }
    }
    literal += u'"';
    return literal;
}

// ---- The Trash -------------------------------------------------------------------------------

// Brings the file manager to the front with the Trash window. No result.
inline QString openTrash() {
    return QStringLiteral("tell application \"Finder\"\n"
                          "    activate\n"
                          "    open trash\n"
                          "end tell");
}

// The number of items in the Trash, as a decimal text such as "3".
inline QString countTrash() {
    return QStringLiteral("tell application \"Finder\" to count items of trash");
}

// Erases everything in the Trash. No result.
inline QString emptyTrash() {
    return QStringLiteral("tell application \"Finder\" to empty trash");
}

// ---- Appearance and sound --------------------------------------------------------------------

// Switches between the dark and the light appearance. No result.
inline QString toggleDarkMode() {
    return QStringLiteral(
        "tell application \"System Events\" to tell appearance preferences to set dark mode "
        "to not dark mode");
}

// Mutes the sound output when it is on, and turns it back on when it is muted. No result.
inline QString toggleOutputMute() {
    return QStringLiteral("set volume output muted (not (output muted of (get volume settings)))");
}

// Whether the sound output is muted: "true" or "false".
inline QString outputMuted() {
    return QStringLiteral("output muted of (get volume settings)");
}

// ---- The system Dock -------------------------------------------------------------------------

// Turns the system Dock's auto-hide on or off without restarting it. Answers the state that was
// set ("true" or "false") when the change was made and nothing when it failed, so a caller that
// needs to know whether the change happened tests the answer for presence.
inline QString setSystemDockAutohide(bool autohide) {
    return QStringLiteral("tell application \"System Events\" to set autohide of dock preferences to ") +
           (autohide ? QStringLiteral("true") : QStringLiteral("false"));
}

// ---- Music players ---------------------------------------------------------------------------

// The name the scripts address the player by.
inline QString playerName(ScriptPlayer player) {
    return player == ScriptPlayer::spotify ? QStringLiteral("Spotify") : QStringLiteral("Music");
}

// The current track of a player: title, artist, album and player state ("playing", "paused"),
// joined by trackFieldSeparator(); Spotify adds a fifth field, the artwork address. An empty text
// when the player is stopped or has no current track.
inline QString playerTrack(ScriptPlayer player) {
    const QString artworkPart =
        player == ScriptPlayer::spotify ? QStringLiteral(" & \"||\" & (artwork url of t)") : QString();
    return QStringList{
        QStringLiteral("tell application ") + quoted(playerName(player)),
        QStringLiteral("    if player state is stopped then return \"\""),
        QStringLiteral("    try"),
        QStringLiteral("        set t to current track"),
        QStringLiteral(
            "        return (name of t) & \"||\" & (artist of t) & \"||\" & (album of t) & \"||\" & "
            "(player state as string)") +
            artworkPart,
        QStringLiteral("    on error"),
        QStringLiteral("        return \"\""),
        QStringLiteral("    end try"),
        QStringLiteral("end tell"),
    }
        .join(u'\n');
}

// The file name of the Music player's artwork file.
inline QString musicArtworkFileName() {
    return QStringLiteral("orvik-artwork");
}

// The full path of the Music player's artwork file: in the private per-user folder
// (platform::privateFolder()), never in a shared temporary folder, where another user could put
// a link in its place. Empty when there is no private folder; the artwork then cannot be had.
QString musicArtworkPath();

// Writes the artwork of Music's current track to the file at `path` and answers "ok"; answers an
// empty text when the track has no artwork. The runner accepts only musicArtworkPath() as `path`.
inline QString musicArtwork(const QString& path) {
    return QStringList{
        QStringLiteral("tell application ") + quoted(playerName(ScriptPlayer::music)),
        QStringLiteral("    try"),
        QStringLiteral("        set d to raw data of artwork 1 of current track"),
        QStringLiteral("    on error"),
        QStringLiteral("        return \"\""),
        QStringLiteral("    end try"),
        QStringLiteral("end tell"),
        QStringLiteral("set f to open for access (POSIX file ") + quoted(path) +
            QStringLiteral(") with write permission"),
        QStringLiteral("set eof f to 0"),
        QStringLiteral("write d to f"),
        QStringLiteral("close access f"),
        QStringLiteral("return \"ok\""),
    }
        .join(u'\n');
}

// The command word as the now-playing widget names it: "playpause", "next track", "previous track".
inline QString playerCommandName(PlayerCommand command) {
    switch (command) {
    case PlayerCommand::playPause:
        return QStringLiteral("playpause");
    case PlayerCommand::nextTrack:
        return QStringLiteral("next track");
    case PlayerCommand::previousTrack:
        return QStringLiteral("previous track");
    }
    return {};
}

// The command named `name` ("playpause", "next track", "previous track"), or nothing.
inline std::optional<PlayerCommand> playerCommandFromName(const QString& name) {
    for (const PlayerCommand command :
         {PlayerCommand::playPause, PlayerCommand::nextTrack, PlayerCommand::previousTrack}) {
        if (playerCommandName(command) == name) {
            return command;
        }
    }
    return std::nullopt;
}

// Sends `command` to `player`, for example: tell application "Spotify" to playpause. No result.
inline QString playerCommand(ScriptPlayer player, PlayerCommand command) {
    return QStringLiteral("tell application ") + quoted(playerName(player)) + QStringLiteral(" to ") +
           playerCommandName(command);
}

} // namespace ScriptTexts
} // namespace orvik
