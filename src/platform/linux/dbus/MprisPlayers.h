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

    // Playing or paused on a titled track: something to show.
    bool showsTrack() const
    {
        return playbackStatus != QLatin1String("Stopped") && hasTrack && !title.isEmpty();
    }
    bool operator==(const MprisPlayerState&) const = default;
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
    static inline const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
    static inline const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

    explicit MprisPlayers(QDBusConnection bus);

    // Whether a program owns `busName` now.
    bool isRunning(const QString& busName, QDeadlineTimer deadline) const;

    // The playback status and current track of the player at `busName`; nothing when it does
    // not answer in time or gives no playback status.
    std::optional<MprisPlayerState> state(const QString& busName, QDeadlineTimer deadline) const;
    // The state in a player's answer to Properties.GetAll; nothing when it gives no playback
    // status. Whatever the player put into the answer is taken only when of the expected type.
    static std::optional<MprisPlayerState> stateFromReply(const QDBusMessage& reply);
    // `state` with the properties a player announced as changed (its PropertiesChanged signal:
    // interface, changed properties, invalidated names) taken in; nothing when the signal is not
    // one about the player or of another shape. A property announced without its value
    // (invalidated) cannot be taken in: `needsAsking` is then set.
    static std::optional<MprisPlayerState> stateWithChanges(MprisPlayerState state,
                                                            const QDBusMessage& signal, bool* needsAsking);

    // Whether `busName` is Spotify's, or an instance of it.
    static bool isSpotify(const QString& busName);
    // Whether `busName` is a player's name that is worth asking: not a proxy that mirrors
    // whichever other player is active, which would show the same track twice.
    static bool isPlayer(const QString& busName);

    // Sends `command` to the player at `busName`. True when the player accepted it.
    bool send(const QString& busName, Command command, QDeadlineTimer deadline) const;

private:
    QDBusConnection m_bus;
};

} // namespace orvik::platform
