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

#include <QCoreApplication>
#include <QSignalSpy>

namespace orvik::test {
namespace {

class QuickTogglesTest : public ::testing::Test {
protected:
    std::unique_ptr<QuickToggles> makeToggles()
    {
        auto toggles = std::make_unique<QuickToggles>(m_clock, m_scripts, m_appearance, m_wifi, m_displays,
                                                      [this] { return m_hasWidget; });
        QCoreApplication::processEvents(); // the refresh queued at creation
        return toggles;
    }

    FakeClock m_clock;
    RecordingScriptRunner m_scripts{false};
    FakeAppearance m_appearance;
    FakeWiFi m_wifi;
    FakeDisplayPower m_displays;
    bool m_hasWidget = true;
};

TEST_F(QuickTogglesTest, StartsLightUnmutedWithWiFiOnAndRefreshesOnTheNextTurn)
{
    m_appearance.dark = true;
    m_wifi.power = false;
    QuickToggles toggles(m_clock, m_scripts, m_appearance, m_wifi, m_displays, [] { return true; });
    EXPECT_FALSE(toggles.isDarkMode());
    EXPECT_FALSE(toggles.isMuted());
    EXPECT_TRUE(toggles.isWiFiOn());
    EXPECT_EQ(m_appearance.reads, 0);

    QCoreApplication::processEvents();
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
    m_appearance.announce();
    EXPECT_TRUE(toggles->isDarkMode());
    m_clock.advance(QuickToggles::refreshIntervalMs * 3);
    EXPECT_TRUE(m_scripts.texts().isEmpty());
    EXPECT_EQ(m_wifi.reads, 0);
    EXPECT_TRUE(toggles->isWiFiOn());

    // The widget arrives and the dock asks again: mute is read at once, then every 5 s.
    m_hasWidget = true;
    toggles->refresh();
    EXPECT_EQ(m_scripts.count(ScriptTexts::outputMuted()), 1);
    EXPECT_EQ(m_clock.activeTimers(), 1);
    m_clock.advance(QuickToggles::refreshIntervalMs);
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
    for (const auto& step : steps) {
        m_scripts.answer(ScriptTexts::outputMuted(), step.answer);
        toggles->refresh();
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
    EXPECT_EQ(m_scripts.texts(),
              (QStringList{ScriptTexts::toggleDarkMode(), ScriptTexts::toggleOutputMute()}));

    const int readsBefore = m_appearance.reads;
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
    EXPECT_TRUE(m_scripts.texts().isEmpty());
}

} // namespace
} // namespace orvik::test
