/*
 * Tests a monitor that asks running music players for their current track through scripts, parses
 * the replies into a track, loads the track's artwork and forwards play commands to the track's
 * player. The fixture builds the monitor over a fake clock, a recording script runner, a real HTTP
 * fetcher and a local HTTP server, with callbacks that report which players run and whether a
 * widget exists. Helpers start a refresh or a command and then spin the Qt event loop until the
 * monitor reports it is idle. A gated script runner holds runs on a condition variable, so tests
 * can see work happen off the caller and see answers that arrive after newer ones.
 */
#include "widgets/NowPlayingMonitor.h"

#include "FakeClock.h"
#include "LocalHttpServer.h"
#include "PngBytes.h"
#include "RecordingScriptRunner.h"
#include "TempHomeTest.h"
#include "platform/linux/network/module/NetworkHttpFetcher.h"
#include "system/ScriptTexts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

namespace orvik::test {
namespace {

// A runner whose runs wait while its gate is shut. Each run answers what was scripted when it
// began, so a run held at the gate answers what was true then.
class GatedScriptRunner : public ScriptRunner {
public:
    // The answer is taken before the wait, and the text is recorded only after the gate opens. So
    // texts() and runs() count only runs that have passed, while m_waiting counts those still
    // held.
    std::optional<QString> run(const QString& text) override
    {
        std::unique_lock lock(m_mutex);
        const std::optional<QString> answer = m_answer;
        ++m_waiting;
        // Wakes any waitUntilWaiting caller so it checks the new count; the same condition
        // variable serves both the gate and the count.
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open; });
        --m_waiting;
        m_texts.append(text);
        return answer;
    }

    void answer(std::optional<QString> answer)
    {
        const std::lock_guard lock(m_mutex);
        m_answer = std::move(answer);
    }
    // Shutting the gate holds only runs that arrive later; runs already past it are not affected.
    // Opening wakes every held run at once.
    void setOpen(bool open)
    {
        const std::lock_guard lock(m_mutex);
        m_open = open;
        m_changed.notify_all();
    }
    // Whether `count` runs wait at the gate within 10 s.
    bool waitUntilWaiting(int count)
    {
        std::unique_lock lock(m_mutex);
        // The count must match exactly, so more runs waiting than `count` also gives false. A
        // timeout gives false instead of blocking the test.
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_waiting == count; });
    }
    qsizetype runs() const
    {
        const std::lock_guard lock(m_mutex);
        return m_texts.size();
    }
    // The texts that passed the gate, in the order they passed.
    QStringList texts() const
    {
        const std::lock_guard lock(m_mutex);
        return m_texts;
    }

private:
    // Mutable so that the const readers runs() and texts() can lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<QString> m_answer;
    // Open by default, so runs pass until a test shuts the gate.
    bool m_open = true;
    int m_waiting = 0;
    QStringList m_texts;
};

class NowPlayingMonitorTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The server must be listening before any test asks it for a url().
        ASSERT_TRUE(m_server.listen());
        // The callbacks read the fixture's members at call time, so a test can change m_running or
        // m_hasWidget and the next refresh or send sees the change.
        m_monitor = std::make_unique<NowPlayingMonitor>(
            m_clock, m_scripts, m_http,
            [this](NowPlayingPlayer player) { return m_running.contains(player); },
            [this] { return m_hasWidget; });
    }

    // Scripts a reply by the exact text of the player's track query; std::nullopt scripts no reply
    // at all.
    void answer(NowPlayingPlayer player, std::optional<QString> reply)
    {
        m_scripts.answer(ScriptTexts::playerTrack(player), std::move(reply));
    }
    qsizetype asked(NowPlayingPlayer player) const
    {
        return m_scripts.count(ScriptTexts::playerTrack(player));
    }
    // Asks the players and waits for their answer to be taken.
    void refreshed()
    {
        m_monitor->refresh();
        waitForAnswer();
    }
    // The ASSERT inside this helper ends only the helper, not the calling test; the 10 s bound
    // stops a hung monitor from stalling the run.
    void waitForAnswer() { ASSERT_TRUE(QTest::qWaitFor([&] { return !m_monitor->isBusy(); }, 10000)); }
    // Sends a command and waits until its player has taken it (or was found gone).
    void sent(const QString& command)
    {
        m_monitor->send(command);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_monitor->isSending(); }, 10000));
    }
    // Waits until the artwork is `expected` (a null image: none).
    bool artworkBecomes(const QImage& expected)
    {
        // Both sides are converted to ARGB32 so that decoded images with a different pixel format
        // still compare equal when their pixels match.
        return QTest::qWaitFor(
            [&] {
                const QImage shown = m_monitor->artwork().convertToFormat(QImage::Format_ARGB32);
                return expected.isNull() ? shown.isNull()
                                         : shown == expected.convertToFormat(QImage::Format_ARGB32);
            },
            10000);
    }

    FakeClock m_clock;
    RecordingScriptRunner m_scripts{false};
    platform::NetworkHttpFetcher m_http;
    LocalHttpServer m_server;
    std::set<NowPlayingPlayer> m_running{NowPlayingPlayer::spotify, NowPlayingPlayer::music};
    bool m_hasWidget = true;
    // Declared last, so it is destroyed first, before the clock, runner, fetcher and server it was
    // given.
    std::unique_ptr<NowPlayingMonitor> m_monitor;
};

TEST_F(NowPlayingMonitorTest, WithoutAWidgetNoPlayerIsAskedAndTheTrackIsCleared)
{
    m_hasWidget = false;
    answer(NowPlayingPlayer::music, QStringLiteral("Song||Artist||Album||playing"));
    // Lets the refresh queued at construction run; with no widget it must ask nothing and start no
    // poll timer.
    QCoreApplication::processEvents(); // the first refresh, queued at creation
    EXPECT_EQ(m_clock.activeTimers(), 0) << "nothing to poll for: no timer wakes the dock";
    // Three full intervals pass with no timer running, so no poll fires.
    m_clock.advance(NowPlayingMonitor::refreshIntervalMs * 3);
    EXPECT_TRUE(m_scripts.texts().isEmpty());
    EXPECT_FALSE(m_monitor->track());

    // The widget arrives: the refresh the dock then asks for asks at once and starts the poll.
    m_hasWidget = true;
    refreshed();
    ASSERT_TRUE(m_monitor->track());
    EXPECT_EQ(asked(NowPlayingPlayer::music), 1);
    // The refresh that found a widget started the single poll timer; one interval later it asks a
    // second time.
    EXPECT_EQ(m_clock.activeTimers(), 1);
    m_clock.advance(NowPlayingMonitor::refreshIntervalMs);
    waitForAnswer();
    EXPECT_EQ(asked(NowPlayingPlayer::music), 2);

    // Created here so that it counts only the clearing that follows, not the earlier change to a
    // track.
    QSignalSpy trackChanges(m_monitor.get(), &NowPlayingMonitor::trackChanged);
    m_hasWidget = false;
    // Cleared so that the later emptiness check covers only what happens after the widget is gone.
    m_scripts.clear();
    refreshed();
    EXPECT_FALSE(m_monitor->track());
    EXPECT_EQ(trackChanges.count(), 1);
    EXPECT_EQ(m_clock.activeTimers(), 0);
    m_clock.advance(NowPlayingMonitor::refreshIntervalMs * 3);
    EXPECT_TRUE(m_scripts.texts().isEmpty());
}

TEST_F(NowPlayingMonitorTest, ChoosesThePlayingTrackElseTheFirstPlayersAndParsesReplies)
{
    // The trailing separator gives an empty fifth part, meaning a track with no artwork address.
    const QString spotifyPaused = QStringLiteral("S||SA||SB||paused||");
    const QString musicPlaying = QStringLiteral("M||MA||MB||playing");
    const QString musicPaused = QStringLiteral("M||MA||MB||paused");
    struct Case {
        const char* name;
        std::optional<QString> spotify;
        std::optional<QString> music;
        std::optional<QString> title; // of the chosen track
        bool isPlaying = false;
    } cases[] = {
        {"Spotify paused, Music playing", spotifyPaused, musicPlaying, QStringLiteral("M"), true},
        {"both paused", spotifyPaused, musicPaused, QStringLiteral("S"), false},
        {"Spotify stopped (empty reply)", QString(), musicPaused, QStringLiteral("M"), false},
        {"no replies", std::nullopt, std::nullopt, std::nullopt},
        {"three parts", QStringLiteral("T||A||B"), std::nullopt, std::nullopt},
        {"empty title", QStringLiteral("||A||B||playing"), std::nullopt, std::nullopt},
        {"any state but playing is paused", QStringLiteral("T||A||B||Playing"), std::nullopt,
         QStringLiteral("T"), false},
        {"parts after the fifth ignored", QStringLiteral("T||A||B||playing||http://x/a.png||junk"),
         std::nullopt, QStringLiteral("T"), true},
    };
    // Each case starts from the state the previous case left, so each refresh must replace or
    // clear the track, not merge with it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer(NowPlayingPlayer::spotify, c.spotify);
        answer(NowPlayingPlayer::music, c.music);
        refreshed();
        // Stops the case before track() is dereferenced when no track is expected.
        ASSERT_EQ(m_monitor->track().has_value(), c.title.has_value());
        if (c.title) {
            EXPECT_EQ(m_monitor->track()->title, *c.title);
            EXPECT_EQ(m_monitor->track()->isPlaying, c.isPlaying);
        }
    }

    // Both running players are asked each time, Spotify first.
    m_scripts.clear();
    refreshed();
    // Spotify's query comes before Music's, even in a case where Music is the one chosen.
    EXPECT_EQ(m_scripts.texts(), (QStringList{ScriptTexts::playerTrack(NowPlayingPlayer::spotify),
                                              ScriptTexts::playerTrack(NowPlayingPlayer::music)}));

    // A player that does not run is not asked at all.
    m_running = {NowPlayingPlayer::music};
    m_scripts.clear();
    refreshed();
    EXPECT_EQ(asked(NowPlayingPlayer::spotify), 0);
    EXPECT_EQ(asked(NowPlayingPlayer::music), 1);
}

TEST_F(NowPlayingMonitorTest, ATrackFromRepliesHasItsFieldsAndKey)
{
    answer(NowPlayingPlayer::spotify,
           QStringLiteral("Title||Artist||Album||playing||https://i.example/a.jpg"));
    refreshed();
    ASSERT_TRUE(m_monitor->track());
    const NowPlayingTrack& track = *m_monitor->track();
    EXPECT_EQ(track.artist, QStringLiteral("Artist"));
    EXPECT_EQ(track.album, QStringLiteral("Album"));
    EXPECT_EQ(track.player, NowPlayingPlayer::spotify);
    EXPECT_EQ(track.artworkURL, QUrl(QStringLiteral("https://i.example/a.jpg")));
    // The key is the player's identifier followed by title, artist and album, joined with "|".
    EXPECT_EQ(track.key(), QStringLiteral("com.spotify.client|Title|Artist|Album"));

    // A copy with only the player changed shows that the key's first part follows the player.
    NowPlayingTrack music = track;
    music.player = NowPlayingPlayer::music;
    EXPECT_EQ(music.key(), QStringLiteral("com.apple.Music|Title|Artist|Album"));
}

TEST_F(NowPlayingMonitorTest, ArtworkIsDownloadedOncePerTrackAndPausingKeepsIt)
{
    const QByteArray red = pngOf(Qt::red);
    LocalHttpServer::Response cover;
    cover.body = red;
    cover.contentType = "image/png";
    m_server.route(QStringLiteral("/red.png"), cover);
    const QString url = m_server.url(QStringLiteral("/red.png")).toString();

    QSignalSpy artworkChanges(m_monitor.get(), &NowPlayingMonitor::artworkChanged);
    // The server's address is appended as the fifth part, the artwork address.
    answer(NowPlayingPlayer::spotify, QStringLiteral("Song||A||B||playing||") + url);
    refreshed();
    ASSERT_TRUE(artworkBecomes(QImage::fromData(red)));
    EXPECT_EQ(artworkChanges.count(), 1);

    QSignalSpy trackChanges(m_monitor.get(), &NowPlayingMonitor::trackChanged);
    answer(NowPlayingPlayer::spotify, QStringLiteral("Song||A||B||paused||") + url);
    // Two refreshes with the same paused reply: the first changes isPlaying and signals once; the
    // second finds nothing new.
    refreshed();
    refreshed();
    EXPECT_EQ(trackChanges.count(), 1) << "paused once, then nothing changed";
    EXPECT_FALSE(m_monitor->track()->isPlaying);
    // Gives a stray second download time to reach the server before requests are counted.
    QTest::qWait(100);
    EXPECT_EQ(m_server.requestCount(QStringLiteral("/red.png")), 1);
    EXPECT_EQ(artworkChanges.count(), 1);

    // A track without an artwork address clears it at once.
    answer(NowPlayingPlayer::spotify, QStringLiteral("Other||A||B||playing||"));
    // No wait is needed: with no address, the artwork is cleared during the refresh itself.
    refreshed();
    EXPECT_TRUE(m_monitor->artwork().isNull());
}

TEST_F(NowPlayingMonitorTest, ALateDownloadForAnEarlierTrackIsDropped)
{
    LocalHttpServer::Response slow;
    slow.body = pngOf(Qt::red);
    slow.contentType = "image/png";
    // The 400 ms delay keeps the first track's download in flight while the second track arrives.
    slow.delayMs = 400;
    m_server.route(QStringLiteral("/slow.png"), slow);
    LocalHttpServer::Response quick;
    quick.body = pngOf(Qt::blue);
    quick.contentType = "image/png";
    m_server.route(QStringLiteral("/quick.png"), quick);

    answer(NowPlayingPlayer::spotify,
           QStringLiteral("First||A||B||playing||") + m_server.url(QStringLiteral("/slow.png")).toString());
    refreshed();
    answer(NowPlayingPlayer::spotify,
           QStringLiteral("Second||A||B||playing||") + m_server.url(QStringLiteral("/quick.png")).toString());
    refreshed();
    ASSERT_TRUE(artworkBecomes(QImage::fromData(pngOf(Qt::blue))));
    // Waits until the slow request has reached the server, so its answer really does come after
    // the quick one.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return m_server.requestCount(QStringLiteral("/slow.png")) == 1; }, 5000));
    // 800 ms is twice the server's 400 ms delay, so the slow image has arrived and been dropped by
    // now.
    QTest::qWait(800); // the slow answer has come and gone
    EXPECT_EQ(m_monitor->artwork().pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(NowPlayingMonitorTest, ArtworkFailuresAndOtherAddressesGiveNoImage)
{
    const QString before = writeFile(QStringLiteral("art/before.png"), pngOf(Qt::gray));
    const QString image = writeFile(QStringLiteral("art/cover.png"), pngOf(Qt::green));
    const QString notImage = writeFile(QStringLiteral("art/notes.txt"), "not an image");
    // A directory whose name ends in .png, so only reading it can show that it is not an image.
    QDir().mkpath(homePath() + QStringLiteral("/art/folder.png"));
    LocalHttpServer::Response failing;
    failing.status = 500;
    failing.body = pngOf(Qt::red);
    m_server.route(QStringLiteral("/500.png"), failing);
    LocalHttpServer::Response oversized;
    oversized.body = pngOf(Qt::red);
    // Declares one byte over the loader's limit, so the limit is tested on the declared length
    // rather than on the small body.
    oversized.declaredLength = ArtworkLoader::maximumBytes + 1;
    m_server.route(QStringLiteral("/oversized.png"), oversized);

    const struct {
        QString url;
        bool hasImage;
    } cases[] = {
        {QUrl::fromLocalFile(image).toString(), true},
        {QUrl::fromLocalFile(notImage).toString(), false},
        {QUrl::fromLocalFile(homePath() + QStringLiteral("/art/folder.png")).toString(), false},
        {QUrl::fromLocalFile(homePath() + QStringLiteral("/art/missing.png")).toString(), false},
        {m_server.url(QStringLiteral("/500.png")).toString(), false},
        {m_server.url(QStringLiteral("/oversized.png")).toString(), false},
        {QStringLiteral("ftp://127.0.0.1/cover.png"), false},
        {QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngOf(Qt::red).toBase64()), false},
    };
    // Numbering each title makes every refresh a new track, so each one loads its artwork again
    // instead of keeping the last.
    int n = 0;
    for (const auto& c : cases) {
        // Trimmed to 80 characters because the data URL case is very long.
        SCOPED_TRACE(c.url.left(80).toStdString());
        // Each starts from an image, so "none" is a change that can be waited for.
        answer(NowPlayingPlayer::music,
               QStringLiteral("Before %1||A||B||playing||").arg(n) + QUrl::fromLocalFile(before).toString());
        refreshed();
        ASSERT_TRUE(artworkBecomes(QImage(before)));
        answer(NowPlayingPlayer::music, QStringLiteral("Track %1||A||B||playing||").arg(n++) + c.url);
        refreshed();
        EXPECT_TRUE(artworkBecomes(c.hasImage ? QImage(image) : QImage()));
    }
}

TEST_F(NowPlayingMonitorTest, CommandsGoToThePlayerOfTheTrackAndAskAgainSoonAfter)
{
    const QString playPause = ScriptTexts::playerCommand(NowPlayingPlayer::music, PlayerCommand::playPause);
    // With no track there is no player to send to, so nothing runs.
    sent(QStringLiteral("playpause"));
    EXPECT_TRUE(m_scripts.texts().isEmpty()) << "no track, no command";

    answer(NowPlayingPlayer::music, QStringLiteral("Song||A||B||playing"));
    refreshed();
    m_scripts.clear();

    // Only the three known command names are sent; others are ignored.
    sent(QStringLiteral("stop"));
    EXPECT_TRUE(m_scripts.texts().isEmpty()) << "not one of the three commands";

    sent(QStringLiteral("playpause"));
    EXPECT_EQ(m_scripts.texts(), QStringList{playPause});
    answer(NowPlayingPlayer::music, QStringLiteral("Song||A||B||paused"));
    // One millisecond short of the delay, no query has gone out; the next millisecond brings
    // exactly one.
    m_clock.advance(NowPlayingMonitor::afterCommandDelayMs - 1);
    EXPECT_EQ(asked(NowPlayingPlayer::music), 0);
    m_clock.advance(1);
    waitForAnswer();
    EXPECT_EQ(asked(NowPlayingPlayer::music), 1);
    EXPECT_FALSE(m_monitor->track()->isPlaying);

    // Each command asks again 0.35 s after itself.
    sent(QStringLiteral("next track"));
    m_clock.advance(100);
    sent(QStringLiteral("previous track"));
    EXPECT_EQ(m_scripts.count(ScriptTexts::playerCommand(NowPlayingPlayer::music, PlayerCommand::nextTrack)),
              1);
    EXPECT_EQ(
        m_scripts.count(ScriptTexts::playerCommand(NowPlayingPlayer::music, PlayerCommand::previousTrack)),
        1);
    m_clock.advance(NowPlayingMonitor::afterCommandDelayMs - 100);
    waitForAnswer();
    EXPECT_EQ(asked(NowPlayingPlayer::music), 2);
    m_clock.advance(100);
    waitForAnswer();
    EXPECT_EQ(asked(NowPlayingPlayer::music), 3);

    // The player has quit: nothing is sent and nothing is asked afterwards.
    m_running.clear();
    m_scripts.clear();
    sent(QStringLiteral("playpause"));
    m_clock.advance(NowPlayingMonitor::afterCommandDelayMs * 2);
    EXPECT_TRUE(m_scripts.texts().isEmpty());
}

TEST_F(NowPlayingMonitorTest, CommandsWaitAwayFromTheCallerAndReachThePlayerInTheOrderSent)
{
    GatedScriptRunner gated;
    // A separate monitor over the gated runner; only Music runs and a widget is always present.
    NowPlayingMonitor monitor(
        m_clock, gated, m_http, [](NowPlayingPlayer player) { return player == NowPlayingPlayer::music; },
        [] { return true; });
    gated.answer(QStringLiteral("Song||A||B||playing"));
    // The refresh queued at construction passes the still-open gate and sets the first track.
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.track().has_value(); }, 10000));

    // The player takes its time over the first command: the caller goes on, and so do the
    // commands sent meanwhile, which wait their turn.
    gated.setOpen(false);
    monitor.send(QStringLiteral("playpause"));
    monitor.send(QStringLiteral("next track"));
    monitor.send(QStringLiteral("previous track"));
    // Exactly one run is held, the first command, while send() has already returned to the caller.
    ASSERT_TRUE(gated.waitUntilWaiting(1));
    EXPECT_TRUE(monitor.isSending());
    QTest::qWait(50);
    // Still exactly one after 50 ms: the later commands wait in a queue rather than running
    // alongside it.
    EXPECT_TRUE(gated.waitUntilWaiting(1)) << "one command at a time";

    gated.setOpen(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.isSending(); }, 10000));
    QStringList commands = gated.texts();
    // Track queries may run between the commands, so they are removed to compare just the command
    // order.
    commands.removeAll(ScriptTexts::playerTrack(NowPlayingPlayer::music));
    const auto command = [](PlayerCommand command) {
        return ScriptTexts::playerCommand(NowPlayingPlayer::music, command);
    };
    EXPECT_EQ(commands, (QStringList{command(PlayerCommand::playPause), command(PlayerCommand::nextTrack),
                                     command(PlayerCommand::previousTrack)}));

    // Each asks again once its player has taken it.
    const qsizetype before = gated.runs();
    m_clock.advance(NowPlayingMonitor::afterCommandDelayMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.isBusy(); }, 10000));
    EXPECT_GT(gated.runs(), before);
}

TEST_F(NowPlayingMonitorTest, PlayersAreAskedAwayFromTheCallerAndAnOutdatedAnswerStoresNothing)
{
    GatedScriptRunner gated;
    bool hasWidget = true;
    NowPlayingMonitor monitor(
        m_clock, gated, m_http, [](NowPlayingPlayer player) { return player == NowPlayingPlayer::music; },
        [&] { return hasWidget; });
    // Gives an empty title when there is no track, which is how a clearing shows up in `shown`.
    const auto title = [&] { return monitor.track() ? monitor.track()->title : QString(); };
    gated.answer(QStringLiteral("First||A||B||playing"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return title() == QLatin1String("First"); }, 10000));
    QStringList shown;
    // Records the title at each trackChanged, giving the sequence of tracks actually shown.
    QObject::connect(&monitor, &NowPlayingMonitor::trackChanged, [&] { shown << title(); });

    // The refresh comes back while the player has yet to answer.
    gated.setOpen(false);
    gated.answer(QStringLiteral("Old||A||B||playing"));
    monitor.refresh();
    // The refresh's query holds the "Old" answer it captured when it began.
    ASSERT_TRUE(gated.waitUntilWaiting(1));
    EXPECT_TRUE(monitor.isBusy());
    // While the answer is held, the stored track stays as it was.
    EXPECT_EQ(title(), QStringLiteral("First"));

    // Two newer polls: the second replaces the first, which has not begun; the old answer,
    // arriving after both, is outdated.
    gated.answer(QStringLiteral("New||A||B||playing"));
    // The first of these two refreshes has not begun when the second replaces it. The runs are the
    // construction poll, the held "Old" run and one "New" run, which is 3, and "Old" arrives too
    // late to be shown.
    monitor.refresh();
    monitor.refresh();
    gated.setOpen(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.isBusy(); }, 10000));
    EXPECT_EQ(shown, QStringList{QStringLiteral("New")});
    EXPECT_EQ(gated.runs(), 3) << "the first poll, the held one and the newest";

    // The widget goes while a player is being asked: its answer comes too late to show.
    gated.setOpen(false);
    gated.answer(QStringLiteral("Late||A||B||playing"));
    monitor.refresh();
    ASSERT_TRUE(gated.waitUntilWaiting(1));
    // With the widget gone, this refresh clears the track and stops being busy at once, though the
    // held run has yet to finish.
    hasWidget = false;
    monitor.refresh();
    EXPECT_FALSE(monitor.track());
    EXPECT_FALSE(monitor.isBusy());
    gated.setOpen(true);
    // Lets the released "Late" answer arrive; it must leave the track cleared and emit nothing
    // more.
    QTest::qWait(100);
    EXPECT_FALSE(monitor.track());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("New"), QString()}));
}

TEST_F(NowPlayingMonitorTest, OverlyLongFieldsAreCutAndAnOverlyLongArtworkAddressIsNotFollowed)
{
    // The longest field length kept, counted in UTF-16 units.
    const int most = NowPlayingMonitor::maximumFieldLength;
    const QString huge(1024 * 1024, QLatin1Char('T'));
    // `face` takes two UTF-16 units. After most−1 units it would end at unit most+1, so cutting at
    // most would split it; the expected size is therefore most−1.
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    const QString shortUrl = m_server.url(QStringLiteral("/a.png")).toString();
    // The query alone is one unit longer than the address limit, so the whole address exceeds it
    // by the base url's length plus one.
    const QString longUrl =
        shortUrl + QStringLiteral("?") + QString(NowPlayingMonitor::maximumAddressLength, QLatin1Char('a'));
    const struct {
        const char* name;
        QString title, artist, album, artwork;
        qsizetype titleSize, artistSize, albumSize;
        bool hasArtwork;
    } cases[] = {
        {"sane fields stay whole", QStringLiteral("Song"), QStringLiteral("Artist"), QStringLiteral("Album"),
         shortUrl, 4, 6, 5, true},
        {"a field of the longest length stays whole", QString(most, QLatin1Char('t')), QStringLiteral("A"),
         QStringLiteral("B"), shortUrl, most, 1, 1, true},
        {"1 MB fields are cut", huge, huge, huge, shortUrl, most, most, most, true},
        {"a character is never split", QString(most - 1, QLatin1Char('t')) + face, QStringLiteral("A"),
         QStringLiteral("B"), shortUrl, most - 1, 1, 1, true},
        {"an overly long address is left out", QStringLiteral("Song"), QStringLiteral("A"), QStringLiteral("B"),
         longUrl, 4, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The five fields are joined with the script's own separator, so long fields never contain
        // it by accident.
        answer(NowPlayingPlayer::spotify,
               QStringList{c.title, c.artist, c.album, QStringLiteral("playing"), c.artwork}.join(
                   ScriptTexts::trackFieldSeparator()));
        refreshed();
        ASSERT_TRUE(m_monitor->track());
        EXPECT_EQ(m_monitor->track()->title.size(), c.titleSize);
        // The kept title must be a prefix of the sent one: cutting drops only the end.
        EXPECT_TRUE(c.title.startsWith(m_monitor->track()->title));
        EXPECT_EQ(m_monitor->track()->artist.size(), c.artistSize);
        EXPECT_EQ(m_monitor->track()->album.size(), c.albumSize);
        // An address over the limit is left out, but the track itself is still kept.
        EXPECT_EQ(m_monitor->track()->artworkURL.has_value(), c.hasArtwork);
    }
}

} // namespace
} // namespace orvik::test
