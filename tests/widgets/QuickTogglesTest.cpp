// The quick toggles' refresh rules and buttons, over fakes of the desktop's appearance, Wi-Fi
// and displays and the recording script runner.
#include "widgets/QuickToggles.h"
#include "FakeAppearance.h"
#include "FakeClock.h"
#include "FakeDisplayPower.h"
#include "FakeWiFi.h"
#include "RecordingScriptRunner.h"
#include "system/ScriptTexts.h"

#include <gtest/gtest.h>

#include <atomic>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

namespace orvik::test {
namespace {

class QuickTogglesTest : public ::testing::Test {
protected:
    // Builds the toggles, runs the refresh queued at construction and waits for all of its
    // answers, so every test starts from the real state of the fakes.
    std::unique_ptr<QuickToggles> makeToggles()
    {
        auto toggles = std::make_unique<QuickToggles>(m_clock, m_scripts, m_appearance, m_wifi, m_displays,
                                                      [this] { return m_hasWidget; });
        QCoreApplication::processEvents(); // the refresh queued at creation
        settle(*toggles);
        return toggles;
    }
    // Waits for the answers of everything asked so far.
    static void settle(QuickToggles& toggles)
    {
        // isBusy covers every read and script still out. The wait gives up after 10 s.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !toggles.isBusy(); }, 10000));
    }

    FakeClock m_clock;
    RecordingScriptRunner m_scripts{false};
    FakeAppearance m_appearance;
    FakeWiFi m_wifi;
    FakeDisplayPower m_displays;
    // The toggles ask this at each refresh, so a test flips it and calls refresh.
    bool m_hasWidget = true;
};

TEST_F(QuickTogglesTest, StartsLightUnmutedWithWiFiOnAndRefreshesOnTheNextTurn)
{
    m_appearance.dark = true;
    m_wifi.power = false;
    // Straight after construction the toggles show light mode, unmuted and Wi-Fi on, and nothing
    // has been read yet.
    QuickToggles toggles(m_clock, m_scripts, m_appearance, m_wifi, m_displays, [] { return true; });
    EXPECT_FALSE(toggles.isDarkMode());
    EXPECT_FALSE(toggles.isMuted());
    EXPECT_TRUE(toggles.isWiFiOn());
    EXPECT_EQ(m_appearance.reads, 0);

    // Only once the queued refresh runs are the fakes' dark mode and Wi-Fi off taken up and the
    // mute script run.
    QCoreApplication::processEvents();
    settle(toggles);
    EXPECT_TRUE(toggles.isDarkMode());
    EXPECT_FALSE(toggles.isWiFiOn());
    EXPECT_EQ(m_scripts.count(ScriptTexts::outputMuted()), 1);
}

TEST_F(QuickTogglesTest, WithoutTheWidgetOnlyDarkModeIsFollowedAndNoTimerIsKept)
{
    m_hasWidget = false;
    m_wifi.power = std::nullopt;
    auto toggles = makeToggles();
    EXPECT_EQ(m_clock.activeTimers(), 0) << "nothing to poll for: no timer wakes the dock";
    m_appearance.dark = true;
    // announce pushes the change, and dark mode is followed even without the widget.
    m_appearance.announce();
    EXPECT_TRUE(toggles->isDarkMode());
    // Three poll intervals pass with no script, no Wi-Fi read and no change to the shown Wi-Fi.
    m_clock.advance(QuickToggles::refreshIntervalMs * 3);
    EXPECT_TRUE(m_scripts.texts().isEmpty());
    EXPECT_EQ(m_wifi.reads, 0);
    EXPECT_TRUE(toggles->isWiFiOn());

    // The widget arrives and the dock asks again: mute is read at once, then every 5 s.
    m_hasWidget = true;
    toggles->refresh();
    settle(*toggles);
    EXPECT_EQ(m_scripts.count(ScriptTexts::outputMuted()), 1);
    // With the widget, one timer polls every refreshIntervalMs. It is dropped again once a refresh
    // finds the widget gone.
    EXPECT_EQ(m_clock.activeTimers(), 1);
    m_clock.advance(QuickToggles::refreshIntervalMs);
    settle(*toggles);
    EXPECT_EQ(m_scripts.count(ScriptTexts::outputMuted()), 2);

    m_hasWidget = false;
    toggles->refresh();
    EXPECT_EQ(m_clock.activeTimers(), 0);
}

TEST_F(QuickTogglesTest, TheMuteAnswerSetsTheStateAndNoAnswerKeepsIt)
{
    auto toggles = makeToggles();
    QSignalSpy muted(toggles.get(), &QuickToggles::isMutedChanged);
    const struct {
        std::optional<QString> answer;
        bool muted;
    } steps[] = {
        {QStringLiteral("true"), true}, {std::nullopt, true},           {QStringLiteral("false"), false},
        {QStringLiteral("true"), true}, {QStringLiteral("yes"), false}, {QString(), false},
    };
    // "true" mutes, and a missing answer keeps the last state. Any other text, "yes" and the empty
    // string among them, unmutes. The state changes 4 times: on, off, on, off.
    for (const auto& step : steps) {
        m_scripts.answer(ScriptTexts::outputMuted(), step.answer);
        toggles->refresh();
        settle(*toggles);
        EXPECT_EQ(toggles->isMuted(), step.muted)
            << step.answer.value_or(QStringLiteral("(nothing)")).toStdString();
    }
    EXPECT_EQ(muted.size(), 4);
}

TEST_F(QuickTogglesTest, AMachineWithoutWiFiShowsItOffAndItsButtonDoesNothing)
{
    m_wifi.power = std::nullopt;
    auto toggles = makeToggles();
    EXPECT_FALSE(toggles->isWiFiOn());
    const int readsBefore = m_wifi.reads;

    toggles->toggleWiFi();
    m_clock.advance(QuickToggles::refreshSoonDelayMs);
    EXPECT_TRUE(m_wifi.powerRequests.isEmpty());
    EXPECT_EQ(m_wifi.reads, readsBefore + 1); // the button's own look, no refresh after it
}

TEST_F(QuickTogglesTest, TheWiFiButtonSwitchesThePowerAndShowsItAfterFourTenthsOfASecond)
{
    auto toggles = makeToggles();
    QSignalSpy wifi(toggles.get(), &QuickToggles::isWiFiOnChanged);
    toggles->toggleWiFi();
    // The Wi-Fi shown was on, so the request is to turn it off. The tile keeps showing on until
    // the refresh at refreshSoonDelayMs reads the new power.
    EXPECT_EQ(m_wifi.powerRequests, QList<bool>{false});
    EXPECT_TRUE(toggles->isWiFiOn());
    m_clock.advance(QuickToggles::refreshSoonDelayMs - 1);
    EXPECT_TRUE(toggles->isWiFiOn());
    m_clock.advance(1);
    EXPECT_FALSE(toggles->isWiFiOn());
    EXPECT_EQ(wifi.size(), 1);
}

TEST_F(QuickTogglesTest, ScriptButtonsRunTheirTextsAndRefreshSoonWithoutMerging)
{
    auto toggles = makeToggles();
    m_scripts.clear();
    toggles->toggleDarkMode();
    toggles->toggleMute();
    settle(*toggles);
    // On two queues of their own, so in either order.
    QStringList texts = m_scripts.texts();
    texts.sort();
    QStringList expected{ScriptTexts::toggleDarkMode(), ScriptTexts::toggleOutputMute()};
    expected.sort();
    EXPECT_EQ(texts, expected);

    const int readsBefore = m_appearance.reads;
    // Each button scheduled its own soon refresh and the two are not merged, so two appearance
    // reads happen at the delay.
    m_clock.advance(QuickToggles::refreshSoonDelayMs);
    EXPECT_EQ(m_appearance.reads, readsBefore + 2);
    m_clock.advance(QuickToggles::refreshIntervalMs - QuickToggles::refreshSoonDelayMs);
    EXPECT_EQ(m_appearance.reads, readsBefore + 3); // the 5 s timer, once
}

TEST_F(QuickTogglesTest, AnAppearanceChangeRefreshesAtOnce)
{
    auto toggles = makeToggles();
    QSignalSpy dark(toggles.get(), &QuickToggles::isDarkModeChanged);
    m_appearance.dark = true;
    m_appearance.announce();
    EXPECT_TRUE(toggles->isDarkMode());
    // An announcement without a change emits no second signal.
    m_appearance.announce();
    EXPECT_EQ(dark.size(), 1);
}

TEST_F(QuickTogglesTest, SleepDisplayAsksTheDisplaysAndChangesNoState)
{
    auto toggles = makeToggles();
    m_scripts.clear();
    toggles->sleepDisplay();
    EXPECT_EQ(m_displays.sleeps, 1);
    m_clock.advance(QuickToggles::refreshSoonDelayMs);
    // sleepDisplay schedules no refresh, so no script runs afterwards.
    EXPECT_TRUE(m_scripts.texts().isEmpty());
}

// A sound server that has stopped: its answers wait until the test lets them go.
class StalledSoundServer : public RecordingScriptRunner {
public:
    StalledSoundServer()
        : RecordingScriptRunner(false)
    {}
    // The base class records the text and gives the canned answer first, so count includes calls
    // still waiting. The mute read and mute toggle then block on the semaphore until release. run
    // is called off the GUI thread, as the test below checks, so the waiting count is atomic.
    std::optional<QString> run(const QString& text) override
    {
        std::optional<QString> answer = RecordingScriptRunner::run(text);
        if (text == ScriptTexts::outputMuted() || text == ScriptTexts::toggleOutputMute()) {
            ++m_waiting;
            m_gate.acquire();
            --m_waiting;
        }
        return answer;
    }
    int waiting() const { return m_waiting; }
    // Lets up to that many blocked calls, present or future, go on.
    void release(int answers) { m_gate.release(answers); }

private:
    QSemaphore m_gate;
    std::atomic<int> m_waiting{0};
};

TEST(QuickTogglesStalledTest, AStalledSoundServerHoldsUpNeitherTheGuiThreadNorDarkMode)
{
    FakeClock clock;
    StalledSoundServer scripts;
    // After release the mute read answers "true", so isMuted turns on.
    scripts.answer(ScriptTexts::outputMuted(), QStringLiteral("true"));
    FakeAppearance appearance;
    FakeWiFi wifi;
    FakeDisplayPower displays;
    QuickToggles toggles(clock, scripts, appearance, wifi, displays, [] { return true; });
    QCoreApplication::processEvents();
    // The mute read of the first refresh is now blocked on the gate.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scripts.waiting() == 1; }, 10000));

    // Every poll and button while the server stands still returns at once.
    QElapsedTimer asking;
    asking.start();
    // Four polls and both buttons must come back within 500 ms even though the mute read is stuck.
    for (int i = 0; i < 4; ++i)
        clock.advance(QuickToggles::refreshIntervalMs);
    toggles.toggleMute();
    toggles.toggleDarkMode();
    EXPECT_LT(asking.elapsed(), 500);
    // The dark mode toggle does not wait for the stalled mute read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scripts.count(ScriptTexts::toggleDarkMode()) == 1; }, 10000))
        << "Dark Mode waits behind the sound server";
    EXPECT_EQ(scripts.count(ScriptTexts::outputMuted()), 1) << "reads are not stacked behind the stalled one";
    EXPECT_FALSE(toggles.isMuted());

    // The server wakes up: the first read is answered, the toggle runs, and the reads asked for
    // meanwhile are made once more.
    scripts.release(100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toggles.isBusy(); }, 10000));
    EXPECT_TRUE(toggles.isMuted());
    EXPECT_EQ(scripts.count(ScriptTexts::toggleOutputMute()), 1);
    // After release there is one toggle and a single further read: the polls made during the stall
    // were merged into it.
    EXPECT_EQ(scripts.count(ScriptTexts::outputMuted()), 2);
}

} // namespace
} // namespace orvik::test
