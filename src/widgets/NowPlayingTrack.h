#pragma once

#include "system/ScriptTexts.h"

#include <QString>
#include <QUrl>

#include <array>
#include <optional>

namespace orvik {

// The music players the now-playing widget follows, in the order they are asked: spotify, music.
using NowPlayingPlayer = ScriptPlayer;

// Every player, in the order they are asked.
inline constexpr std::array<NowPlayingPlayer, 2> allNowPlayingPlayers = {NowPlayingPlayer::spotify,
                                                                         NowPlayingPlayer::music};

// A player's raw value, its bundle id: "com.spotify.client" or "com.apple.Music".
QString nowPlayingPlayerRawValue(NowPlayingPlayer player);

// The track a player reports.
struct NowPlayingTrack {
    QString title; // never empty
    QString artist;
    QString album;
    bool isPlaying = false;
    NowPlayingPlayer player = NowPlayingPlayer::spotify;
    // Where the player says the track's artwork is; nothing when it names none.
    std::optional<QUrl> artworkURL;

    // Identifies the track for its artwork: the player's raw value, title, artist and album
    // joined by "|". Playing or paused does not enter it.
    QString key() const;

    bool operator==(const NowPlayingTrack&) const = default;
};

} // namespace orvik
