#include "widgets/NowPlayingTrack.h"

namespace orvik {

QString nowPlayingPlayerRawValue(NowPlayingPlayer player)
{
    return player == NowPlayingPlayer::spotify ? QStringLiteral("com.spotify.client")
                                               : QStringLiteral("com.apple.Music");
}

QString NowPlayingTrack::key() const
{
    return nowPlayingPlayerRawValue(player) + u'|' + title + u'|' + artist + u'|' + album;
}

} // namespace orvik
