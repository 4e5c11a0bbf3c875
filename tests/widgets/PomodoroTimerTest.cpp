/*
 * Tests PomodoroTimer against a fake clock, sounds and notifications, so time passes only when a
 * test advances the clock. The timer reads its lengths through a lambda that returns m_lengths, so
 * a test edits m_lengths and then calls syncFromSettings. The tests cover pausing to the
 * millisecond, settings that wait while running, what happens at the end of a phase, skip and
 * reset, zero-length phases, and which signals fire.
 */
#include "widgets/PomodoroTimer.h"
#include "FakeClock.h"
#include "FakeNotifications.h"
#include "FakeSounds.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace orvik::test {
namespace {

using Phase = PomodoroTimer::Phase;

class PomodoroTimerTest : public ::testing::Test {
protected:
    // The timer is built on first use, so a test can set m_lengths first. m_timer.reset() makes
    // the next call build a fresh timer. The lambda reads m_lengths each time it is asked, so
    // later edits are seen.
    PomodoroTimer& timer() {
        if (!m_timer)
            m_timer = std::make_unique<PomodoroTimer>(m_clock, m_sounds, m_notifications,
                                                      [this] { return m_lengths; });
        return *m_timer;
    }

    FakeClock m_clock;
    FakeSounds m_sounds;
    FakeNotifications m_notifications;
    // The defaults give 1500 s of focus and 300 s of rest, as the first tests check.
    PomodoroTimer::Lengths m_lengths; // 25 and 5 minutes, as the settings start
    std::unique_ptr<PomodoroTimer> m_timer;
};

TEST_F(PomodoroTimerTest, StartsStoppedInAFullFocusPhaseAndFollowsTheSettingsWhileStopped) {
    EXPECT_EQ(timer().phase(), Phase::focus);
    EXPECT_FALSE(timer().isRunning());
    // Remaining is in seconds: 25 min × 60 = 1500.
    EXPECT_DOUBLE_EQ(timer().remaining(), 1500);
    EXPECT_DOUBLE_EQ(timer().progress(), 0);

    m_lengths.pomodoroMinutes = 30;
    // The timer is stopped, so the sync takes the new length at once: 30 × 60 = 1800.
    timer().syncFromSettings();
    EXPECT_DOUBLE_EQ(timer().remaining(), 1800);
}

TEST_F(PomodoroTimerTest, PausedTimeIsKeptToTheMillisecond) {
    m_lengths.pomodoroMinutes = 1;
    timer().toggle();
    EXPECT_TRUE(timer().isRunning());
    // 47.6 s into a 60 s phase leaves 12.4 s. The fraction of a second is kept when pausing, not
    // rounded to a whole tick.
    m_clock.advance(47600);
    timer().toggle();
    EXPECT_FALSE(timer().isRunning());
    EXPECT_DOUBLE_EQ(timer().remaining(), 12.4);
    // A paused timer leaves no timer armed on the fake clock.
    EXPECT_EQ(m_clock.activeTimers(), 0);

    m_clock.advance(600000); // a long pause costs nothing
    EXPECT_DOUBLE_EQ(timer().remaining(), 12.4);

    timer().toggle();
    // 12 s more leaves 0.4 s and the timer still runs. The next 1 s tick passes zero and ends the
    // phase, so it stops in rest.
    m_clock.advance(12000);
    EXPECT_TRUE(timer().isRunning());
    EXPECT_NEAR(timer().remaining(), 0.4, 1e-9);
    m_clock.advance(1000);
    EXPECT_FALSE(timer().isRunning());
    EXPECT_EQ(timer().phase(), Phase::rest);
}

TEST_F(PomodoroTimerTest, SettingsChangesWaitUntilTheTimerStops) {
    timer().toggle();
    m_clock.advance(60000);
    m_lengths.pomodoroMinutes = 30;
    timer().syncFromSettings();
    m_clock.advance(1000);
    // The running phase ignores the new 30 minutes: 1500 − 60 − 1 = 1439.
    EXPECT_DOUBLE_EQ(timer().remaining(), 1439);

    // A paused timer counts as stopped, so the sync starts a full phase of the new length.
    timer().toggle(); // pause, then a sync discards the paused time
    timer().syncFromSettings();
    EXPECT_DOUBLE_EQ(timer().remaining(), 1800);
    EXPECT_DOUBLE_EQ(timer().progress(), 0);
}

TEST_F(PomodoroTimerTest, EndOfAPhaseStopsAtTheOtherPhaseWithSoundAndNotification) {
    struct Case {
        Phase running;
        const char* title;
        const char* body;
        Phase next;
        double nextRemaining;
    };
    const Case cases[] = {
        {Phase::focus, "Focus session done 🎉", "Take a short break. Click Pomodoro to start it.", Phase::rest,
         120},
        {Phase::rest, "Break's over", "Ready for another focus session.", Phase::focus, 60},
    };
    // Focus lasts 60 s and rest 120 s. Each case's nextRemaining is the length of the other phase.
    m_lengths = {1, 2};
    for (const Case& c : cases) {
        // Each case starts from a fresh timer and empty fakes. The assignment below clears the
        // same FakeNotifications object the new timer will refer to.
        m_timer.reset();
        m_sounds.clear();
        m_notifications = {};
        // A skip from the fresh focus phase puts the timer in a stopped rest phase, so the rest
        // case runs from there.
        if (c.running == Phase::rest)
            timer().skip();
        timer().toggle();
        // This stops one second short of the end, so nothing has been posted yet; the next 1000 ms
        // ends the phase.
        m_clock.advanceSeconds(timer().duration(c.running) - 1);
        EXPECT_TRUE(m_notifications.posted().isEmpty());

        m_clock.advance(1000);
        EXPECT_EQ(m_sounds.played(), QStringList{QStringLiteral("Glass")});
        ASSERT_EQ(m_notifications.posted().size(), 1);
        EXPECT_EQ(m_notifications.posted()[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(m_notifications.posted()[0].body, QString::fromUtf8(c.body));
        EXPECT_EQ(timer().phase(), c.next);
        EXPECT_FALSE(timer().isRunning());
        EXPECT_DOUBLE_EQ(timer().remaining(), c.nextRemaining);

        m_clock.advance(600000); // the next phase waits for the user
        EXPECT_DOUBLE_EQ(timer().remaining(), c.nextRemaining);
        EXPECT_EQ(m_notifications.posted().size(), 1);
    }
}

TEST_F(PomodoroTimerTest, SkipAndResetStopQuietly) {
    timer().skip();
    EXPECT_EQ(timer().phase(), Phase::rest);
    // The rest phase is the default 5 minutes, 300 s.
    EXPECT_DOUBLE_EQ(timer().remaining(), 300);

    timer().toggle();
    m_clock.advance(10000);
    // A skip during a running rest stops the timer and gives a full focus phase.
    timer().skip(); // during a running rest
    EXPECT_EQ(timer().phase(), Phase::focus);
    EXPECT_FALSE(timer().isRunning());
    EXPECT_DOUBLE_EQ(timer().remaining(), 1500);

    timer().skip();
    timer().toggle();
    m_clock.advance(10000);
    // A reset from a running rest also goes back to a stopped, full focus phase.
    timer().reset();
    EXPECT_EQ(timer().phase(), Phase::focus);
    EXPECT_FALSE(timer().isRunning());
    EXPECT_DOUBLE_EQ(timer().remaining(), 1500);
    EXPECT_EQ(m_clock.activeTimers(), 0);
    EXPECT_TRUE(m_sounds.played().isEmpty());
    EXPECT_TRUE(m_notifications.posted().isEmpty());
}

TEST_F(PomodoroTimerTest, ProgressAndZeroLengthPhases) {
    m_lengths.pomodoroMinutes = 1;
    timer().toggle();
    m_clock.advance(30000);
    // 30 s of a 60 s phase gives 0.5.
    EXPECT_DOUBLE_EQ(timer().progress(), 0.5);
    timer().reset();

    // A phase of no length has no progress and ends on the first tick once started.
    m_lengths.pomodoroMinutes = 0;
    timer().syncFromSettings();
    // A zero-length phase reports progress 0. It can still be started, and the first 1 s tick ends
    // it with the usual notification.
    EXPECT_DOUBLE_EQ(timer().progress(), 0);
    timer().toggle();
    EXPECT_TRUE(timer().isRunning());
    m_clock.advance(1000);
    EXPECT_EQ(timer().phase(), Phase::rest);
    EXPECT_EQ(m_notifications.posted().size(), 1);
}

TEST_F(PomodoroTimerTest, SignalsOnlyOnRealChanges) {
    QSignalSpy phase(&timer(), &PomodoroTimer::phaseChanged);
    QSignalSpy running(&timer(), &PomodoroTimer::isRunningChanged);
    QSignalSpy remaining(&timer(), &PomodoroTimer::remainingChanged);
    QSignalSpy progress(&timer(), &PomodoroTimer::progressChanged);

    // Neither call changes anything on a fresh focus phase, so no signal fires.
    timer().reset(); // already a fresh focus phase
    timer().syncFromSettings();
    EXPECT_EQ(phase.count() + running.count() + remaining.count() + progress.count(), 0);

    timer().toggle();
    m_clock.advance(3000);
    EXPECT_EQ(running.count(), 1);
    // Starting emits only isRunningChanged. Each 1 s tick emits one remainingChanged and one
    // progressChanged, so 3000 ms gives 3 of each.
    EXPECT_EQ(remaining.count(), 3);
    EXPECT_EQ(progress.count(), 3);
    EXPECT_EQ(phase.count(), 0);

    timer().reset();
    // The reset stops the timer, which is the second running change. The phase stays focus, so
    // phaseChanged does not fire.
    EXPECT_EQ(running.count(), 2);
    EXPECT_EQ(phase.count(), 0);
}

} // namespace
} // namespace orvik::test
