#include "widgets/PomodoroTimer.h"

#include "model/DockStore.h"
#include "platform/Notifications.h"
#include "platform/Sounds.h"
#include "platform/linux/dbus/DBusNotifications.h"
#include "platform/linux/themes/CanberraSounds.h"

#include <algorithm>
#include <cmath>

namespace orvik {

PomodoroTimer::PomodoroTimer(platform::Clock& clock, platform::Sounds& sounds,
                             platform::Notifications& notifications, LengthsProvider lengths, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_sounds(sounds)
    , m_notifications(notifications)
    , m_lengths(std::move(lengths)) {
    m_remaining = duration(Phase::focus);
    m_announcedProgress = progress();
}

PomodoroTimer::~PomodoroTimer() = default;

PomodoroTimer& PomodoroTimer::shared() {
    static auto* timer =
        new PomodoroTimer(platform::Clock::system(), platform::CanberraSounds::shared(),
                          platform::DBusNotifications::shared(), [] {
                              const DockSettings& settings = DockStore::shared().settings();
                              return Lengths{settings.pomodoroMinutes, settings.breakMinutes};
                          });
    return *timer;
}

double PomodoroTimer::duration(Phase phase) const {
    const Lengths lengths = m_lengths ? m_lengths() : Lengths{};
    return (phase == Phase::focus ? lengths.pomodoroMinutes : lengths.breakMinutes) * 60.0;
}

double PomodoroTimer::progress() const {
    const double length = duration(m_phase);
    if (!(length > 0))
        return 0;
    return 1.0 - m_remaining / length;
}

QString PomodoroTimer::finishedTitle(Phase phase) {
    return phase == Phase::focus ? QStringLiteral("Focus session done 🎉") : QStringLiteral("Break's over");
}

QString PomodoroTimer::finishedBody(Phase phase) {
    return phase == Phase::focus ? QStringLiteral("Take a short break. Click Pomodoro to start it.")
                                 : QStringLiteral("Ready for another focus session.");
}

void PomodoroTimer::toggle() {
    if (m_isRunning) {
        if (m_endDate)
            setRemaining(secondsUntilEnd());
        else
            setRemaining(std::max(m_remaining, 0.0));
        stop();
    } else {
        if (m_remaining <= 0)
            setRemaining(duration(m_phase));
        m_endDate = m_clock.now().addMSecs(std::llround(m_remaining * 1000.0));
        setRunning(true);
        m_timer = m_clock.schedule(1000, true, [this] { tick(); });
    }
    announceProgress();
}

void PomodoroTimer::skip() {
    stop();
    setPhase(m_phase == Phase::focus ? Phase::rest : Phase::focus);
    setRemaining(duration(m_phase));
    announceProgress();
}

void PomodoroTimer::reset() {
    stop();
    setPhase(Phase::focus);
    setRemaining(duration(Phase::focus));
    announceProgress();
}

void PomodoroTimer::syncFromSettings() {
    if (m_isRunning)
        return;
    setRemaining(duration(m_phase));
    announceProgress();
}

void PomodoroTimer::tick() {
    if (!m_endDate)
        return;
    // Counted from the end date, so a late or missed tick loses no time.
    setRemaining(secondsUntilEnd());
    if (m_remaining > 0) {
        announceProgress();
        return;
    }
    const Phase ended = m_phase;
    skip();
    m_sounds.play(QStringLiteral("Glass"));
    m_notifications.post(finishedTitle(ended), finishedBody(ended));
}

void PomodoroTimer::stop() {
    m_timer.reset();
    setRunning(false);
    m_endDate.reset();
}

double PomodoroTimer::secondsUntilEnd() const {
    return std::max(0.0, m_clock.now().msecsTo(*m_endDate) / 1000.0);
}

void PomodoroTimer::setPhase(Phase phase) {
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged(m_phase);
}

void PomodoroTimer::setRunning(bool running) {
    if (m_isRunning == running)
        return;
    m_isRunning = running;
    emit isRunningChanged(m_isRunning);
}

void PomodoroTimer::setRemaining(double remaining) {
    if (m_remaining == remaining)
        return;
    m_remaining = remaining;
    emit remainingChanged(m_remaining);
}

void PomodoroTimer::announceProgress() {
    const double current = progress();
    if (current == m_announcedProgress)
        return;
    m_announcedProgress = current;
    emit progressChanged(current);
}

} // namespace orvik
