/*
 * Answers script texts by looking them up in two tables filled once in the constructor: one of
 * actions answering a text, one of actions answering a list of fields. Each action gets a deadline
 * of m_timeoutMs that starts when run or runFields is called. Trash, appearance, mute and system
 * Dock actions call their platform helpers directly. Player actions read the MPRIS watch, which is
 * made on first use under a once flag. playerState records, under a mutex, which Music player it
 * answered for, and commandTarget and musicArtwork then aim at that same player while it still
 * runs.
 */
#include "system/DesktopScriptRunner.h"

#include "platform/Background.h"
#include "platform/files/Defaults.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>

namespace orvik {
namespace {

// Artwork larger than this is not taken from a player.
constexpr qint64 maximumArtworkBytes = 20 * 1024 * 1024;

// Runs `work` on a thread of its own and waits for it until the deadline. Work that is not done
// by then finishes on its own; its result is dropped. Used for file-system work that can hang
// (a trash folder on a stalled mount).
template <typename Result>
std::optional<Result> runWithin(QDeadlineTimer deadline, std::function<Result()> work) {
    // Held by a shared pointer so the worker's copy keeps the task alive when the wait below gives
    // up and this function returns first.
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
    std::future<Result> result = task->get_future();
    // When no worker can be started the work never runs and the caller gets nothing, just as on a
    // timeout.
    if (!platform::startWorker([task] { (*task)(); }))
        return std::nullopt;
    // A forever deadline waits without bound; otherwise the time left is clamped at zero, so an
    // expired deadline only checks whether the work is already done. For example, a 1500 ms bound
    // with 400 ms left waits at most 400 ms.
    const auto waitMs = deadline.isForever()
                            ? std::chrono::milliseconds::max()
                            : std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
    // On timeout this future is dropped; a future from a packaged_task does not block in its
    // destructor, so the caller returns at once while the worker runs on.
    if (result.wait_for(waitMs) != std::future_status::ready) {
        return std::nullopt;
    }
    return result.get();
}

platform::MprisPlayers::Command mprisCommand(PlayerCommand command) {
    switch (command) {
    case PlayerCommand::playPause:
        return platform::MprisPlayers::Command::PlayPause;
    case PlayerCommand::nextTrack:
        return platform::MprisPlayers::Command::Next;
    case PlayerCommand::previousTrack:
        return platform::MprisPlayers::Command::Previous;
    }
    // Reached only for a value outside the three enum cases; it falls back to play/pause.
    return platform::MprisPlayers::Command::PlayPause;
}

// The bytes of the artwork at `address`: a local file or an inline "data:" address. Addresses on
// the network are not fetched here, as the runner must not wait on a download.
std::optional<QByteArray> artworkBytes(const QString& address) {
    const QUrl url(address);
    if (url.isLocalFile()) {
        const QString path = url.toLocalFile();
        QFile file(path);
        // Directories, missing files and unreadable files give nothing; isFile is checked so a
        // directory is never opened.
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        // Reads one byte past the limit so an over-large file is told apart from one exactly at
        // it: a file of 20 MiB passes, while one of 20 MiB plus a byte reads 20 MiB + 1 bytes and
        // is refused.
        QByteArray bytes = file.read(maximumArtworkBytes + 1);
        // An empty file is refused too, so a caller never writes empty artwork.
        if (bytes.isEmpty() || bytes.size() > maximumArtworkBytes) {
            return std::nullopt;
        }
        return bytes;
    }
    if (address.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        const qsizetype comma = address.indexOf(QLatin1Char(','));
        // An address with no comma gives nothing. The length of the encoded text is bounded before
        // anything is decoded, so a huge address is never decoded; the decoded size is checked
        // again below.
        if (comma < 0 || address.size() - comma > maximumArtworkBytes * 2) {
            return std::nullopt;
        }
        // The header is the text between "data:" (5 characters) and the comma, e.g.
        // "image/png;base64" for "data:image/png;base64,AAAA".
        const QString header = address.mid(5, comma - 5);
        const QByteArray payload = address.mid(comma + 1).toLatin1();
        // A header ending in ";base64" (in any case) means base64; any other header means
        // percent-encoded bytes.
        QByteArray bytes = header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)
                               ? QByteArray::fromBase64(payload)
                               : QByteArray::fromPercentEncoding(payload);
        if (bytes.isEmpty() || bytes.size() > maximumArtworkBytes) {
            return std::nullopt;
        }
        return bytes;
    }
    // Any other address, such as one on http or https, gives nothing.
    return std::nullopt;
}

} // namespace

// Delegates with the session bus, the shared defaults and the default Options: the user's Trash,
// "pactl" and a 1500 ms bound.
DesktopScriptRunner::DesktopScriptRunner()
    : DesktopScriptRunner(QDBusConnection::sessionBus(), platform::Defaults::shared(), Options{}) {}

DesktopScriptRunner::DesktopScriptRunner(QDBusConnection bus, platform::Defaults& defaults, Options options)
    : m_defaults(defaults)
    , m_trash(std::move(options.trash))
    , m_trashWindow(bus)
    , m_colorScheme(bus)
    , m_mute(std::move(options.muteProgram))
    , m_players(bus)
    , m_bus(bus)
    , m_timeoutMs(options.timeoutMs)
{
    // The tables are filled only here; run and runFields only read them afterwards.
    addTrashActions();
    addAppearanceActions();
    addSystemDockActions();
    addPlayerActions();
}

// Only an exact key matches; any other text answers nothing. The deadline starts at this call, so
// every action gets the full m_timeoutMs.
std::optional<QString> DesktopScriptRunner::run(const QString& text) {
    const auto action = m_actions.constFind(text);
    if (action == m_actions.constEnd()) {
        return std::nullopt;
    }
    return (*action)(QDeadlineTimer(m_timeoutMs));
}

std::optional<QStringList> DesktopScriptRunner::runFields(const QString& text) {
    const auto action = m_fieldActions.constFind(text);
    if (action == m_fieldActions.constEnd()) {
        // Texts with no fields action fall back to the base runner's answer.
        return ScriptRunner::runFields(text);
    }
    return (*action)(QDeadlineTimer(m_timeoutMs));
}

void DesktopScriptRunner::addTrashActions() {
    m_actions.insert(ScriptTexts::openTrash(), [this](QDeadlineTimer) -> std::optional<QString> {
        m_trashWindow.open();
        return std::nullopt;
    });
    m_actions.insert(ScriptTexts::countTrash(), [this](QDeadlineTimer deadline) -> std::optional<QString> {
        // The Trash is copied and captured by value, so the worker uses its own copy even if it
        // outlives the wait and this runner.
        const platform::Trash trash = m_trash;
        const auto count = runWithin<std::optional<qint64>>(deadline, [trash] {
                               return trash.count();
                           }).value_or(std::nullopt);
        return count ? std::optional<QString>(QString::number(*count)) : std::nullopt;
    });
    // Emptying may take long (a very full Trash) or stall (a trash folder on a dead mount); it
    // runs on until it has really ended, and the Trash monitor keeps the Trash full till then.
    m_actions.insert(ScriptTexts::emptyTrash(), [this](QDeadlineTimer) -> std::optional<QString> {
        // Starts the emptying on the shared emptier and returns at once without waiting for it;
        // the deadline is not used.
        platform::TrashEmptier::shared().start(m_trash);
        return std::nullopt;
    });
}

void DesktopScriptRunner::addAppearanceActions() {
    m_actions.insert(ScriptTexts::toggleDarkMode(),
                     [this](QDeadlineTimer deadline) -> std::optional<QString> {
                         // When the current scheme cannot be read within the deadline nothing is
                         // changed, so the toggle never flips from a guess.
                         if (const auto dark = m_colorScheme.isDark(deadline)) {
                             platform::ColorSchemeSetting::setDark(!*dark);
                         }
                         return std::nullopt;
                     });
    m_actions.insert(ScriptTexts::toggleOutputMute(),
                     [this](QDeadlineTimer deadline) -> std::optional<QString> {
                         m_mute.toggle(deadline);
                         return std::nullopt;
                     });
    // Answers "true" or "false", and nothing when the mute state cannot be read in time.
    m_actions.insert(ScriptTexts::outputMuted(), [this](QDeadlineTimer deadline) -> std::optional<QString> {
        const auto muted = m_mute.isMuted(deadline);
        if (!muted) {
            return std::nullopt;
        }
        return *muted ? QStringLiteral("true") : QStringLiteral("false");
    });
}

void DesktopScriptRunner::addSystemDockActions() {
    // One action for each value, each under its own text; the answer repeats the value written.
    for (const bool autohide : {true, false}) {
        m_actions.insert(ScriptTexts::setSystemDockAutohide(autohide),
                         [this, autohide](QDeadlineTimer) -> std::optional<QString> {
                             m_defaults.set(QStringLiteral("autohide"), autohide, systemDockDomain);
                             return autohide ? QStringLiteral("true") : QStringLiteral("false");
                         });
    }
}

void DesktopScriptRunner::addPlayerActions() {
    // For each of the two players: a text answer and a fields answer under the same track text,
    // plus one action for each of the three commands.
    for (const ScriptPlayer player : {ScriptPlayer::spotify, ScriptPlayer::music}) {
        m_actions.insert(ScriptTexts::playerTrack(player),
                         [this, player](QDeadlineTimer deadline) -> std::optional<QString> {
                             // Besides reading the state, this records the Music player it
                             // answered for, which commandTarget later aims at.
                             const auto state = playerState(player, deadline);
                             if (!state) {
                                 return std::nullopt;
                             }
                             return trackAnswer(*state, player);
                         });
        m_fieldActions.insert(ScriptTexts::playerTrack(player),
                              [this, player](QDeadlineTimer deadline) -> std::optional<QStringList> {
                                  const auto state = playerState(player, deadline);
                                  if (!state) {
                                      return std::nullopt;
                                  }
                                  return trackFields(*state);
                              });
        for (const PlayerCommand command :
             {PlayerCommand::playPause, PlayerCommand::nextTrack, PlayerCommand::previousTrack}) {
            m_actions.insert(ScriptTexts::playerCommand(player, command),
                             [this, player, command](QDeadlineTimer deadline) -> std::optional<QString> {
                                 // When no matching player runs, no command is sent.
                                 if (const auto busName = commandTarget(player, deadline)) {
                                     m_players.send(*busName, mprisCommand(command), deadline);
                                 }
                                 return std::nullopt;
                             });
        }
    }
    // The artwork file is taken only at the one private path, so a text can never direct a
    // write anywhere else.
    const QString artworkPath = ScriptTexts::musicArtworkPath();
    // With no private path the artwork text is never put in the table, so it matches nothing.
    if (!artworkPath.isEmpty()) {
        m_actions.insert(
            ScriptTexts::musicArtwork(artworkPath),
            [this, artworkPath](QDeadlineTimer deadline) { return musicArtwork(artworkPath, deadline); });
    }
}

std::optional<platform::MprisPlayerState> DesktopScriptRunner::playerState(ScriptPlayer player,
                                                                           QDeadlineTimer deadline)
{
    const QList<platform::MprisPlayerWatch::Player> players = playersFor(watch().players(deadline), player);
    // What the players say now is answered at once; what they say to the question asked here
    // (for players that announce nothing of their own) is there for the next time.
    watch().refresh();
    if (players.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<platform::MprisPlayerWatch::Player> shown =
        platform::MprisPlayerWatch::mostRecent(players);
    // Only Music records a shown player. When mostRecent picks none an empty name is stored, so
    // commandTarget then falls back to mostRecent or to the first player.
    if (player == ScriptPlayer::music) {
        const QMutexLocker locker(&m_shownMutex);
        m_shownMusicPlayer = shown ? shown->busName : QString();
    }
    // Players run but none is picked: a stopped state is answered, so the track text answers empty
    // rather than nothing.
    if (!shown) {
        platform::MprisPlayerState nothing;
        nothing.playbackStatus = QStringLiteral("Stopped");
        return nothing;
    }
    return shown->state;
}

std::optional<QString> DesktopScriptRunner::musicArtwork(const QString& path, QDeadlineTimer deadline) const
{
    const auto busName = commandTarget(ScriptPlayer::music, deadline);
    if (!busName) {
        return std::nullopt;
    }
    const auto state = m_players.state(*busName, deadline);
    if (!state) {
        return std::nullopt;
    }
    const auto bytes = artworkBytes(state->artUrl);
    // Artwork that cannot be read (a network address, a missing file, one too large) answers empty
    // rather than nothing: the player answered but gave no usable artwork.
    if (!bytes) {
        return QString();
    }
    // Written beside and renamed over the old file, so a link put in its place is replaced,
    // never followed (QSaveFile would write through a link to its target).
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open() || file.write(*bytes) != bytes->size() || !file.flush()) {
        return std::nullopt;
    }
    // POSIX rename swaps the new file in at `path` in one step, so a reader sees either the old
    // artwork or the whole new file.
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        return std::nullopt;
    }
    // Auto-removal is turned off only after a successful rename, as the temporary name no longer
    // exists; on any earlier failure the temporary file is deleted when `file` goes out of scope.
    file.setAutoRemove(false);
    return QStringLiteral("ok");
}

QList<platform::MprisPlayerWatch::Player>
DesktopScriptRunner::playersFor(const QList<platform::MprisPlayerWatch::Player>& players, ScriptPlayer player)
{
    QList<platform::MprisPlayerWatch::Player> chosen;
    for (const platform::MprisPlayerWatch::Player& candidate : players) {
        // A candidate is kept when whether it is the Spotify player matches whether spotify was
        // asked for: that player for spotify, every other player for music.
        if (platform::MprisPlayers::isSpotify(candidate.busName) == (player == ScriptPlayer::spotify)) {
            chosen.append(candidate);
        }
    }
    return chosen;
}

bool DesktopScriptRunner::runs(const platform::MprisPlayerWatch& watch, ScriptPlayer player,
                               QDeadlineTimer deadline)
{
    return !playersFor(watch.players(deadline), player).isEmpty();
}

std::optional<QString> DesktopScriptRunner::commandTarget(ScriptPlayer player, QDeadlineTimer deadline) const
{
    const QList<platform::MprisPlayerWatch::Player> players = playersFor(watch().players(deadline), player);
    if (players.isEmpty()) {
        return std::nullopt;
    }
    // For Music, the player recorded by the last playerState wins while it is still in the list,
    // so a command reaches the track the widget shows even if another player became more recent.
    if (player == ScriptPlayer::music) {
        const QMutexLocker locker(&m_shownMutex);
        for (const platform::MprisPlayerWatch::Player& candidate : players) {
            if (candidate.busName == m_shownMusicPlayer) {
                return candidate.busName;
            }
        }
    }
    if (const auto shown = platform::MprisPlayerWatch::mostRecent(players)) {
        return shown->busName;
    }
    // Reached when mostRecent picks none; the first running player gets the command.
    return players.constFirst().busName;
}

platform::MprisPlayerWatch& DesktopScriptRunner::watch() const
{
    // call_once makes the watch exactly once, even when several threads ask together; later calls
    // skip the lambda and read the pointer it set.
    std::call_once(m_watchBegun, [this] { m_watch = platform::MprisPlayerWatch::forBus(m_bus); });
    return *m_watch;
}

std::shared_ptr<void> DesktopScriptRunner::followPlayers(std::function<void()> changed)
{
    // The receiver lives on the caller's thread, so `changed` is called there; dropping the
    // handle disconnects it.
    auto receiver = std::make_shared<QObject>();
    // Queued, so `changed` runs on the receiver's thread whatever thread the watch signals from.
    QObject::connect(&watch(), &platform::MprisPlayerWatch::changed, receiver.get(), std::move(changed),
                     Qt::QueuedConnection);
    return receiver;
}

QString DesktopScriptRunner::trackAnswer(const platform::MprisPlayerState& state, ScriptPlayer player) {
    // A stopped player, no track, or an untitled track answers the empty string.
    if (state.playbackStatus == QLatin1String("Stopped") || !state.hasTrack || state.title.isEmpty()) {
        return QString();
    }
    // Four fields, each made separable; only spotify adds a fifth, the artwork address. For
    // example, artists "X" and "Y" give the field "X, Y".
    QStringList fields{separableField(state.title), separableField(state.artists.join(QStringLiteral(", "))),
                       separableField(state.album), separableField(state.playbackStatus.toLower())};
    if (player == ScriptPlayer::spotify) {
        fields.append(separableField(state.artUrl));
    }
    return fields.join(ScriptTexts::trackFieldSeparator());
}

QStringList DesktopScriptRunner::trackFields(const platform::MprisPlayerState& state) {
    // Same conditions as trackAnswer, with an empty list in place of the empty string; here the
    // artwork address is always the fifth field, unescaped.
    if (state.playbackStatus == QLatin1String("Stopped") || !state.hasTrack || state.title.isEmpty()) {
        return {};
    }
    return {state.title, state.artists.join(QStringLiteral(", ")), state.album, state.playbackStatus.toLower(),
            state.artUrl};
}

QString DesktopScriptRunner::separableField(const QString& field) {
    QString safe = field;
    const qsizetype size = field.size();
    for (qsizetype i = 0; i < size; ++i) {
        // Neighbours are checked in the original `field`, not in `safe`, so earlier replacements
        // do not change later decisions: in "a|||b" all three bars are replaced, in "a|" the last
        // bar is, and "a|b" stays as it is.
        if (field[i] != QLatin1Char('|')) {
            continue;
        }
        const bool touchesBar =
            (i > 0 && field[i - 1] == QLatin1Char('|')) || (i + 1 < size && field[i + 1] == QLatin1Char('|'));
        if (touchesBar || i + 1 == size) {
            safe[i] = QChar(0x00A6); // BROKEN BAR
        }
    }
    return safe;
}

} // namespace orvik
