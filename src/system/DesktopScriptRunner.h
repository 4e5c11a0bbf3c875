#pragma once

#include "platform/files/Trash.h"
#include "platform/files/TrashEmptier.h"
#include "platform/linux/dbus/ColorSchemeSetting.h"
#include "platform/linux/dbus/MprisPlayerWatch.h"
#include "platform/linux/dbus/MprisPlayers.h"
#include "platform/linux/dbus/TrashWindow.h"
#include "platform/linux/programs/OutputMute.h"
#include "system/ScriptRunner.h"
#include "system/ScriptTexts.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace orvik {

namespace platform {
class Defaults;
}

// The runner of this desktop: a table from the exact texts of ScriptTexts.h to typed actions.
// Nothing is parsed or interpreted; any other text does nothing and answers nothing.
//
//   the Trash            freedesktop Trash (count; empty without following links, started
//                        on the shared TrashEmptier and not waited for), the file manager
//                        for showing it
//   Dark Mode            the desktop's colour-scheme setting
//   output mute          the sound server's client on the default output
//   the system Dock      its simulated preferences domain "com.apple.dock" in the defaults
//   Spotify and Music    MPRIS players on the session bus, followed as they come, go and
//                        change (platform::MprisPlayerWatch): "Spotify" is Spotify's player,
//                        "Music" every other one, the one to show answering for it (playing
//                        first, else the one played or paused most recently); its commands go
//                        to the player whose track it answered last. A player that is not
//                        running is never started and answers nothing.
//
// Every action ends within the time bound; one that does not answers nothing.
class DesktopScriptRunner : public ScriptRunner {
public:
    static constexpr int defaultTimeoutMs = 1500;
    static inline const QString systemDockDomain = QStringLiteral("com.apple.dock");

    struct Options {
        // The user's Trash (tests leave out the trash folders of other mounts).
        platform::Trash trash = platform::Trash();
        // The sound server's client.
        QString muteProgram = QStringLiteral("pactl");
        // The bound on every action.
        int timeoutMs = defaultTimeoutMs;
    };

    // The process's runner: the session bus, the shared defaults, the user's Trash.
    DesktopScriptRunner();
    DesktopScriptRunner(QDBusConnection bus, platform::Defaults& defaults, Options options);

    std::optional<QString> run(const QString& text) override;
    // A player's track comes as its fields, as the player reports them: title, artists joined
    // by ", ", album, state ("playing", "paused") and, for every player, the artwork address
    // (empty when it gives none). No fields when it is stopped or has no titled track.
    std::optional<QStringList> runFields(const QString& text) override;
    std::shared_ptr<void> followPlayers(std::function<void()> changed) override;

    // Whether a player that stands for `player` runs on the watch's bus: Spotify's own player for
    // Spotify, any other for Music.
    static bool runs(const platform::MprisPlayerWatch& watch, ScriptPlayer player, QDeadlineTimer deadline);
    // Of `players`, those that stand for `player`.
    static QList<platform::MprisPlayerWatch::Player>
    playersFor(const QList<platform::MprisPlayerWatch::Player>& players, ScriptPlayer player);
    // The bus name the commands to `player` go to: for Music the player whose track was answered
    // last, while it runs; else the one to show, else the first. Nothing when none runs.
    std::optional<QString> commandTarget(ScriptPlayer player, QDeadlineTimer deadline) const;

    // The answer to the track text of `player` for what the player reports: empty when it is
    // stopped or has no titled track, else the fields joined by ScriptTexts::trackFieldSeparator().
    static QString trackAnswer(const platform::MprisPlayerState& state, ScriptPlayer player);
    // The fields of runFields() for what the player reports.
    static QStringList trackFields(const platform::MprisPlayerState& state);

    // `field` made safe to join with the separator: a vertical bar that touches another or ends
    // the field is written as a broken bar, so splitting the answer gives the fields back.
    static QString separableField(const QString& field);

private:
    using Action = std::function<std::optional<QString>(QDeadlineTimer)>;
    using FieldsAction = std::function<std::optional<QStringList>(QDeadlineTimer)>;

    void addTrashActions();
    void addAppearanceActions();
    void addSystemDockActions();
    void addPlayerActions();

    std::optional<QString> musicArtwork(const QString& path, QDeadlineTimer deadline) const;

    // The state of the player to show for `player` (a stopped one when none of them has a track);
    // nothing when none runs. Asks the players again for the next time.
    std::optional<platform::MprisPlayerState> playerState(ScriptPlayer player, QDeadlineTimer deadline);

    QHash<QString, Action> m_actions;
    QHash<QString, FieldsAction> m_fieldActions;
    platform::Defaults& m_defaults;
    platform::Trash m_trash;
    platform::TrashWindow m_trashWindow;
    platform::ColorSchemeSetting m_colorScheme;
    platform::OutputMute m_mute;
    // The players' watch, begun at the first player text: a dock without a now-playing widget
    // follows no player.
    platform::MprisPlayerWatch& watch() const;

    platform::MprisPlayers m_players;
    QDBusConnection m_bus;
    mutable std::once_flag m_watchBegun;
    mutable std::shared_ptr<platform::MprisPlayerWatch> m_watch;
    // The Music player whose track was answered last: the one the widget shows.
    mutable QMutex m_shownMutex;
    QString m_shownMusicPlayer;
    int m_timeoutMs;
};

} // namespace orvik
