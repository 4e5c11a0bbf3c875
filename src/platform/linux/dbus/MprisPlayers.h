#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvik::platform {

// What a media player reports about itself and its current track.
struct MprisPlayerState {
    QString playbackStatus; // "Playing", "Paused" or "Stopped"
    bool hasTrack = false;  // the player reported track metadata at all
    QString title;
    QStringList artists;
    QString album;
    QString artUrl; // the artwork's address as the player gives it; may be empty
};

// Media players on the session bus that speak MPRIS ("org.mpris.MediaPlayer2.*").
//
// Nothing here ever starts a player: names are checked for an owner first and every call goes
// out with automatic service start turned off. Every call waits no longer than its deadline.
class MprisPlayers {
public:
    enum class Command { PlayPause, Next, Previous };

    static inline const QString busNamePrefix = QStringLiteral("org.mpris.MediaPlayer2.");
    static inline const QString spotifyBusName = QStringLiteral("org.mpris.MediaPlayer2.spotify");

    explicit MprisPlayers(QDBusConnection bus);

    // Whether a program owns `busName` now.
    bool isRunning(const QString& busName, QDeadlineTimer deadline) const;

    // The first player bus name in sorted order that is not Spotify's (nor an instance of it)
    // and not a proxy that mirrors another player; nothing when there is none.
    std::optional<QString> firstOtherPlayer(QDeadlineTimer deadline) const;

    // The playback status and current track of the player at `busName`; nothing when it does
    // not answer in time or gives no playback status.
    std::optional<MprisPlayerState> state(const QString& busName, QDeadlineTimer deadline) const;
    // The state in a player's answer to Properties.GetAll; nothing when it gives no playback
    // status. Whatever the player put into the answer is taken only when of the expected type.
    static std::optional<MprisPlayerState> stateFromReply(const QDBusMessage& reply);

    // Sends `command` to the player at `busName`. True when the player accepted it.
    bool send(const QString& busName, Command command, QDeadlineTimer deadline) const;

private:
    QDBusConnection m_bus;
};

} // namespace orvik::platform
