#pragma once

#include "platform/Trash.h"
#include "platform/TrashEmptier.h"
#include "platform/linux/dbus/ColorSchemeSetting.h"
#include "platform/linux/dbus/MprisPlayers.h"
#include "platform/linux/dbus/TrashWindow.h"
#include "platform/linux/programs/OutputMute.h"
#include "system/ScriptRunner.h"
#include "system/ScriptTexts.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QHash>
#include <QString>

#include <functional>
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
//   Spotify and Music    MPRIS players on the session bus; a player that is not running is
//                        never started and answers nothing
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

    // The bus name of the player that stands for `player`: Spotify's own name when it is owned;
    // for Music, the first other MPRIS player. Nothing when that player is not running.
    static std::optional<QString> playerBusName(const platform::MprisPlayers& players, ScriptPlayer player,
                                                QDeadlineTimer deadline);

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

    std::optional<platform::MprisPlayerState> playerState(ScriptPlayer player, QDeadlineTimer deadline) const;

    QHash<QString, Action> m_actions;
    QHash<QString, FieldsAction> m_fieldActions;
    platform::Defaults& m_defaults;
    platform::Trash m_trash;
    platform::TrashWindow m_trashWindow;
    platform::ColorSchemeSetting m_colorScheme;
    platform::OutputMute m_mute;
    platform::MprisPlayers m_players;
    int m_timeoutMs;
};

} // namespace orvik
