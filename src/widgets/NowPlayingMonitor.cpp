#include "widgets/NowPlayingMonitor.h"

#include "model/DockStore.h"
#include "platform/Background.h"
#include "platform/linux/network/LoadedHttpFetcher.h"
#include "system/DesktopScriptRunner.h"
#include "system/ScriptRunner.h"
#include "system/ScriptTexts.h"

#include <QMetaObject>

#include <vector>

namespace orvik {

NowPlayingMonitor::NowPlayingMonitor(platform::Clock& clock, ScriptRunner& scripts,
                                     platform::HttpFetcher& http, IsRunning isRunning, HasWidget hasWidget,
                                     QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_scripts(scripts)
    , m_artworkLoader(http)
    , m_isRunning(std::move(isRunning))
    , m_hasWidget(std::move(hasWidget))
    , m_poll(clock, refreshIntervalMs, [this] { refresh(); })
{
    m_asking.setMaxThreadCount(1);
    m_asking.setObjectName(QStringLiteral("now playing"));
    m_commanding.setMaxThreadCount(1);
    m_commanding.setObjectName(QStringLiteral("player commands"));
    QMetaObject::invokeMethod(this, &NowPlayingMonitor::refresh, Qt::QueuedConnection);
}

NowPlayingMonitor::~NowPlayingMonitor()
{
    // The poll under way uses the runner and `IsRunning`, which may not outlive us.
    m_commanding.clear();
    m_commanding.waitForDone();
    m_asking.clear();
    m_asking.waitForDone();
}

namespace {
NowPlayingMonitor* madeNowPlayingMonitor = nullptr;
} // namespace

NowPlayingMonitor& NowPlayingMonitor::shared()
{
    static auto* monitor = new NowPlayingMonitor(
        platform::Clock::system(), ScriptRunner::shared(), platform::LoadedHttpFetcher::shared(),
        runsOnSessionBus(), [] { return DockStore::shared().hasWidget(WidgetKind::nowPlaying); });
    madeNowPlayingMonitor = monitor;
    return *monitor;
}

NowPlayingMonitor* NowPlayingMonitor::sharedIfMade()
{
    return madeNowPlayingMonitor;
}

NowPlayingMonitor::IsRunning NowPlayingMonitor::runsOnSessionBus()
{
    return
        [watch = platform::MprisPlayerWatch::forBus(QDBusConnection::sessionBus())](NowPlayingPlayer player) {
            return DesktopScriptRunner::runs(*watch, player,
                                             QDeadlineTimer(DesktopScriptRunner::defaultTimeoutMs));
        };
}

void NowPlayingMonitor::refresh()
{
    if (!m_poll.keep(m_hasWidget && m_hasWidget())) {
        // An answer still to come is for a widget that is gone: outdated like any other.
        m_asking.clear();
        m_answeredPoll = ++m_latestPoll;
        clearTrack();
        return;
    }

    // From the first poll on, a player that changes its track or state, comes or goes shows at
    // once, not at the next poll.
    if (!m_playersFollowed)
        m_playersFollowed = m_scripts.followPlayers([this] { refresh(); });
    const quint64 poll = ++m_latestPoll;
    // A poll that has not started yet would only be superseded by this one.
    m_asking.clear();
    platform::startOn(m_asking, [this, poll, scripts = &m_scripts, isRunning = m_isRunning] {
        QList<NowPlayingTrack> collected = askPlayers(*scripts, isRunning);
        // The monitor waits for this thread before it goes, so it is there to receive this.
        QMetaObject::invokeMethod(
            this, [this, poll, collected = std::move(collected)] { takeAnswer(poll, collected); },
            Qt::QueuedConnection);
    });
}

QList<NowPlayingTrack> NowPlayingMonitor::askPlayers(ScriptRunner& scripts, const IsRunning& isRunning)
{
    QList<NowPlayingTrack> collected;
    for (const NowPlayingPlayer player : allNowPlayingPlayers) {
        if (!isRunning || !isRunning(player))
            continue;
        if (std::optional<NowPlayingTrack> track = fetchTrack(scripts, player))
            collected.append(std::move(*track));
    }
    return collected;
}

void NowPlayingMonitor::takeAnswer(quint64 poll, const QList<NowPlayingTrack>& collected)
{
    if (poll != m_latestPoll)
        return; // a newer poll is under way or done: this answer is outdated
    m_answeredPoll = poll;

    // The first playing track; when none plays, the first player's paused one. (Of the players
    // that stand for Music, the runner answers for the one to show.)
    std::optional<NowPlayingTrack> chosen;
    for (const NowPlayingTrack& track : collected) {
        if (track.isPlaying) {
            chosen = track;
            break;
        }
    }
    if (!chosen && !collected.isEmpty())
        chosen = collected.first();

    setTrack(chosen);
    if (chosen) {
        const QString key = chosen->key();
        if (m_artworkKey != key) {
            m_artworkKey = key;
            loadArtwork(*chosen);
        }
    } else {
        setArtwork(QImage());
        m_artworkKey.reset();
    }
}

void NowPlayingMonitor::clearTrack()
{
    if (!m_track)
        return;
    setTrack(std::nullopt);
    setArtwork(QImage());
    m_artworkKey.reset();
}

std::optional<NowPlayingTrack> NowPlayingMonitor::fetchTrack(ScriptRunner& scripts, NowPlayingPlayer player)
{
    const std::optional<QStringList> fields = scripts.runFields(ScriptTexts::playerTrack(player));
    if (!fields || fields->size() < 4 || fields->at(0).isEmpty())
        return std::nullopt;
    NowPlayingTrack track;
    track.title = platform::boundedText(fields->at(0));
    track.artist = platform::boundedText(fields->at(1));
    track.album = platform::boundedText(fields->at(2));
    track.isPlaying = fields->at(3) == QLatin1String("playing");
    track.player = player;
    if (fields->size() > 4 && fields->at(4).size() <= maximumAddressLength) {
        const QUrl url(fields->at(4));
        if (url.isValid() && !url.isEmpty() && !url.scheme().isEmpty())
            track.artworkURL = url;
    }
    return track;
}

void NowPlayingMonitor::loadArtwork(const NowPlayingTrack& track)
{
    if (!track.artworkURL) {
        setArtwork(QImage());
        return;
    }
    const QString key = track.key();
    m_artworkLoader.load(*track.artworkURL, this, [this, key](const QImage& image) {
        // A newer track has asked for its own artwork meanwhile: this one is stale.
        if (m_artworkKey == key)
            setArtwork(image);
    });
}

void NowPlayingMonitor::send(const QString& command)
{
    if (!m_track)
        return;
    const std::optional<PlayerCommand> known = ScriptTexts::playerCommandFromName(command);
    if (!known)
        return;
    const NowPlayingPlayer player = m_track->player;
    // Whether the player still runs and the command itself are each bounded only by the runner's
    // time bound, which a player that does not answer uses up: both wait on the command thread,
    // one command after another in the order they were sent.
    ++m_commandsUnderWay;
    platform::startOn(m_commanding, [this, player, text = ScriptTexts::playerCommand(player, *known),
                                     scripts = &m_scripts, isRunning = m_isRunning] {
        const bool sent = isRunning && isRunning(player);
        if (sent)
            scripts->run(text);
        // The monitor waits for this thread before it goes, so it is there to receive this.
        QMetaObject::invokeMethod(
            this, [this, sent] { commandDone(sent); }, Qt::QueuedConnection);
    });
}

void NowPlayingMonitor::commandDone(bool sent)
{
    --m_commandsUnderWay;
    if (!sent)
        return;
    std::erase_if(m_afterCommands, [](const auto& timer) { return !timer->isActive(); });
    m_afterCommands.push_back(m_clock.schedule(afterCommandDelayMs, false, [this] { refresh(); }));
}

void NowPlayingMonitor::setTrack(const std::optional<NowPlayingTrack>& track)
{
    if (m_track == track)
        return;
    m_track = track;
    emit trackChanged();
}

void NowPlayingMonitor::setArtwork(const QImage& artwork)
{
    if (m_artwork.isNull() && artwork.isNull())
        return;
    if (m_artwork == artwork)
        return;
    m_artwork = artwork;
    emit artworkChanged();
}

} // namespace orvik
