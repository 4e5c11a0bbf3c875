#pragma once

#include "platform/Clock.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace orvik {

namespace platform {
class Notifications;
class Sounds;
} // namespace platform

// The countdown behind the pomodoro widget: a focus phase and a rest phase, each started by the
// user. When a phase runs out the timer stops at the start of the other phase, plays "Glass" and
// shows a notification. Nothing is kept between runs of the program.
class PomodoroTimer final : public QObject {
    Q_OBJECT
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(double remaining READ remaining NOTIFY remainingChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)

public:
    enum class Phase { focus, rest };
    Q_ENUM(Phase)

    // The phase lengths as the settings give them, in minutes.
    struct Lengths {
        double pomodoroMinutes = 25;
        double breakMinutes = 5;
    };
    // Read each time a length is needed, so a changed setting counts from then on.
    using LengthsProvider = std::function<Lengths()>;

    PomodoroTimer(platform::Clock& clock, platform::Sounds& sounds, platform::Notifications& notifications,
                  LengthsProvider lengths, QObject* parent = nullptr);
    ~PomodoroTimer() override;

    static PomodoroTimer& shared();

    Phase phase() const { return m_phase; }
    bool isRunning() const { return m_isRunning; }
    // Seconds left in the current phase.
    double remaining() const { return m_remaining; }
    // The elapsed share of the current phase: 0 at its start, 1 at its end, 0 for a phase of no
    // length. Not clamped.
    double progress() const;
    // The full length of `phase` in seconds, from the settings as they are now.
    double duration(Phase phase) const;

    // Starts the countdown when stopped, pauses it when running.
    void toggle();
    // Stops and moves to the other phase at its full length.
    void skip();
    // Stops and goes back to a fresh focus phase.
    void reset();
    // While stopped, takes the current phase's length from the settings again.
    void syncFromSettings();

    // The notification texts at the end of `phase`.
    static QString finishedTitle(Phase phase);
    static QString finishedBody(Phase phase);

signals:
    void phaseChanged(orvik::PomodoroTimer::Phase phase);
    void isRunningChanged(bool isRunning);
    void remainingChanged(double remaining);
    void progressChanged(double progress);

private:
    void tick();
    void stop();
    void setPhase(Phase phase);
    void setRunning(bool running);
    void setRemaining(double remaining);
    double secondsUntilEnd() const;
    // Emits progressChanged when the derived progress moved since it was last announced.
    void announceProgress();

    platform::Clock& m_clock;
    platform::Sounds& m_sounds;
    platform::Notifications& m_notifications;
    LengthsProvider m_lengths;
    Phase m_phase = Phase::focus;
    bool m_isRunning = false;
    double m_remaining = 1500;
    std::optional<QDateTime> m_endDate;
    std::unique_ptr<platform::ClockTimer> m_timer;
    double m_announcedProgress = 0;
};

} // namespace orvik
