#pragma once

#include "platform/Clock.h"
#include "platform/OutsideText.h"
#include "system/NeededPoll.h"
#include "widgets/ArtworkLoader.h"
#include "widgets/NowPlayingTrack.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvik {

class ScriptRunner;
namespace platform {
class HttpFetcher;
}

// The track the running music players are playing, for the now-playing widget, with its artwork,
// and the widget's play/pause, next and previous buttons. It asks the players every 2 s, and at
// once when the runner reports that a player changed, but only while the dock holds a now-playing
// widget; otherwise it shows nothing, asks nobody and keeps no timer, so refresh() is to be
// called again when the dock's items change.
//
// Players are asked on a thread of the monitor's own, since a player may take up to the script
// runner's time bound to answer (and the answer may be huge); the answer is taken on the GUI
// thread. A newer poll supersedes an older one: an answer that comes after a newer poll began
// changes nothing. Commands go out on a second thread of its own, for the same reason, in the
// order they were sent. The runner's track and command texts and `IsRunning` are therefore
// called on those threads, perhaps at once. Destroying the monitor waits for a poll or a command
// under way and drops the commands still waiting.
class NowPlayingMonitor final : public QObject {
    Q_OBJECT

public:
    // Whether the dock holds a now-playing widget now.
    using HasWidget = std::function<bool()>;
    // Whether `player` runs now. A player that does not run is never asked anything.
    using IsRunning = std::function<bool(NowPlayingPlayer player)>;

    static constexpr int refreshIntervalMs = 2000;
    static constexpr int afterCommandDelayMs = 350;
    // A title, artist or album longer than this is cut to it: the bound of every text from
    // outside.
    static constexpr int maximumFieldLength = int(platform::outsideTextLimit);
    // An artwork address longer than this is not followed: far more than any player's, far less
    // than a hostile player sends.
    static constexpr int maximumAddressLength = 4096;

    NowPlayingMonitor(platform::Clock& clock, ScriptRunner& scripts, platform::HttpFetcher& http,
                      IsRunning isRunning, HasWidget hasWidget, QObject* parent = nullptr);
    ~NowPlayingMonitor() override;

    // The process-wide monitor, created on first use; it also tells the launcher which player the
    // widget's tap opens.
    static NowPlayingMonitor& shared();
    // The shared monitor if something asked for it already, else null: a dock without its
    // tile never makes it, nor loads what it talks to.
    static NowPlayingMonitor* sharedIfMade();
    // Whether a player runs, asked of the session bus, as the desktop script runner finds it.
    static IsRunning runsOnSessionBus();

    // The track shown, playing or paused; nothing when no running player has one or the dock
    // holds no now-playing widget.
    const std::optional<NowPlayingTrack>& track() const { return m_track; }
    // The artwork of track(); a null image while it is not loaded or there is none.
    const QImage& artwork() const { return m_artwork; }

    // Asks the running players once, on the monitor's thread, and brings track() and artwork()
    // up to date when they answer.
    void refresh();
    // Whether a poll has been asked and its answer not yet taken.
    bool isBusy() const { return m_answeredPoll != m_latestPoll; }
    // Sends "playpause", "next track" or "previous track" to the player of track(), on the
    // command thread, and asks again 0.35 s after the player took it. Nothing is sent without a
    // track or for any other command; nothing is sent nor asked when that player no longer runs.
    void send(const QString& command);
    // Whether a command has been sent and not yet taken by its player (or found it gone).
    bool isSending() const { return m_commandsUnderWay > 0; }

signals:
    void trackChanged();
    void artworkChanged();

private:
    // The tracks of the running players, in the order of allNowPlayingPlayers. Runs on the
    // monitor's thread.
    static QList<NowPlayingTrack> askPlayers(ScriptRunner& scripts, const IsRunning& isRunning);
    static std::optional<NowPlayingTrack> fetchTrack(ScriptRunner& scripts, NowPlayingPlayer player);
    void takeAnswer(quint64 poll, const QList<NowPlayingTrack>& collected);
    void commandDone(bool sent);
    void clearTrack();
    void loadArtwork(const NowPlayingTrack& track);
    void setTrack(const std::optional<NowPlayingTrack>& track);
    void setArtwork(const QImage& artwork);

    platform::Clock& m_clock;
    ScriptRunner& m_scripts;
    ArtworkLoader m_artworkLoader;
    IsRunning m_isRunning;
    HasWidget m_hasWidget;
    std::optional<NowPlayingTrack> m_track;
    QImage m_artwork;
    std::optional<QString> m_artworkKey;
    NeededPoll m_poll;
    // The refreshes queued after commands, each 0.35 s after its own.
    std::vector<std::unique_ptr<platform::ClockTimer>> m_afterCommands;
    quint64 m_latestPoll = 0;
    quint64 m_answeredPoll = 0;
    int m_commandsUnderWay = 0;
    std::shared_ptr<void> m_playersFollowed;
    // One thread: a poll waits for the one under way, and a newer poll replaces one still
    // waiting. The pools are last, so they are destroyed (and waited for) first.
    QThreadPool m_asking;
    // One thread, so the commands reach their player in the order sent; none replaces another.
    QThreadPool m_commanding;
};

} // namespace orvik
