#pragma once

#include "platform/linux/dbus/MprisPlayers.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QThread>

#include <memory>
#include <optional>

namespace orvik::platform {

// Every media player on a bus that speaks MPRIS, followed as it goes: players are found when the
// watch begins and as their names gain and lose owners (NameOwnerChanged), their playback status
// and track are taken from what they announce (PropertiesChanged) and asked again on refresh().
//
// All of that happens on a thread of the watch's own, without waiting for anyone: every player is
// asked on its own, so one that answers slowly or not at all holds up no other, and a player
// whose question goes unanswered for the time bound counts as not answering (it has nothing to
// show) until it answers again. Nothing is ever started: every question goes out with automatic
// service start turned off. What is known can be read from any thread.
class MprisPlayerWatch final : public QObject {
    Q_OBJECT

public:
    struct Player {
        QString busName;
        MprisPlayerState state;
        // It has told its state, and answered its last question in time.
        bool answering = false;
        // When it was seen to begin playing (monotonic ms); 0 when it already played when first
        // seen; -1 while it does not play.
        qint64 playingSince = -1;
        // When it was last seen playing, or seen to pause (monotonic ms); 0 when it never was.
        qint64 lastActive = 0;

        bool showsTrack() const { return answering && state.showsTrack(); }
    };

    // How long a player may take to answer.
    static constexpr int defaultTimeoutMs = 1500;

    explicit MprisPlayerWatch(QDBusConnection bus, int timeoutMs = defaultTimeoutMs,
                              QObject* parent = nullptr);
    ~MprisPlayerWatch() override;

    // The watch of `bus`'s players, shared by everyone who asks while one of them keeps it.
    static std::shared_ptr<MprisPlayerWatch> forBus(const QDBusConnection& bus);

    // The players there are, in order of their bus names, as last heard. Waits, up to `deadline`,
    // for the bus's first list of names, so a first question right after the watch began is not
    // answered with no players at all.
    QList<Player> players(QDeadlineTimer deadline) const;
    // Asks every player again for its state, without waiting for the answers; a player whose
    // last question is still open is not asked twice.
    void refresh();

    // Of `players`, the one to show: of those playing, the one that began last; else the one that
    // played or paused most recently; of equals, the first by name. Only players that show a track
    // count. Nothing when none does.
    static std::optional<Player> mostRecent(const QList<Player>& players);

signals:
    // A player came or went, or its state changed. Sent from the watch's thread, at most about
    // ten times a second, however fast players announce.
    void changed();

private:
    class Follower;

    QDBusConnection m_bus;
    Follower* m_follower = nullptr; // lives on m_thread
    QThread m_thread;
};

} // namespace orvik::platform
