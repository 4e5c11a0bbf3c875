#pragma once

#include "platform/Clock.h"
#include "widgets/ArtworkLoader.h"
#include "widgets/NowPlayingTrack.h"

#include <QImage>
#include <QObject>
#include <QString>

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
// and the widget's play/pause, next and previous buttons. It asks the players every 2 s, but only
// while the dock holds a now-playing widget; otherwise it shows nothing and asks nobody.
class NowPlayingMonitor final : public QObject {
    Q_OBJECT

public:
    // Whether the dock holds a now-playing widget now.
    using HasWidget = std::function<bool()>;
    // Whether `player` runs now. A player that does not run is never asked anything.
    using IsRunning = std::function<bool(NowPlayingPlayer player)>;

    static constexpr int refreshIntervalMs = 2000;
    static constexpr int afterCommandDelayMs = 350;

    NowPlayingMonitor(platform::Clock& clock, ScriptRunner& scripts, platform::HttpFetcher& http,
                      IsRunning isRunning, HasWidget hasWidget, QObject* parent = nullptr);
    ~NowPlayingMonitor() override;

    // The process-wide monitor, created on first use; it also tells the launcher which player the
    // widget's tap opens.
    static NowPlayingMonitor& shared();

    // The track shown, playing or paused; nothing when no running player has one or the dock
    // holds no now-playing widget.
    const std::optional<NowPlayingTrack>& track() const { return m_track; }
    // The artwork of track(); a null image while it is not loaded or there is none.
    const QImage& artwork() const { return m_artwork; }

    // Asks the running players once and brings track() and artwork() up to date.
    void refresh();
    // Sends "playpause", "next track" or "previous track" to the player of track(), then asks
    // again 0.35 s later. Nothing happens without a track, when that player no longer runs, or
    // for any other command.
    void send(const QString& command);

signals:
    void trackChanged();
    void artworkChanged();

private:
    std::optional<NowPlayingTrack> fetchTrack(NowPlayingPlayer player);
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
    std::unique_ptr<platform::ClockTimer> m_timer;
    // The refreshes queued after commands, each 0.35 s after its own.
    std::vector<std::unique_ptr<platform::ClockTimer>> m_afterCommands;
};

} // namespace orvik
