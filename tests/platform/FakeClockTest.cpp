#include "FakeClock.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <string>

#include <vector>

using orvik::test::FakeClock;

TEST(FakeClockTest, FiresTimersInDueOrderAndStopsWhenHandlesGo)
{
    FakeClock clock;
    std::vector<int> fired;
    auto repeating = clock.schedule(1000, true, [&] { fired.push_back(1000); });
    auto once = clock.schedule(1500, false, [&] { fired.push_back(1500); });
    clock.advance(3000);
    EXPECT_EQ(fired, (std::vector<int>{1000, 1500, 1000, 1000}));
    EXPECT_FALSE(once->isActive());
    repeating.reset();
    clock.advance(5000);
    EXPECT_EQ(fired.size(), 4u);
    EXPECT_EQ(clock.monotonicMs(), 8000);
}

TEST(FakeClockTest, ACallbackMayCancelItsOwnTimer)
{
    FakeClock clock;
    int count = 0;
    std::unique_ptr<orvik::platform::ClockTimer> timer;
    timer = clock.schedule(100, true, [&] {
        if (++count == 2)
            timer.reset();
    });
    clock.advance(1000);
    EXPECT_EQ(count, 2);
}

TEST(SystemClockTest, ACallbackMayDestroyItsOwnTimer)
{
    auto& clock = orvik::platform::Clock::system();
    int count = 0;
    std::unique_ptr<orvik::platform::ClockTimer> timer;
    std::string seen;
    timer = clock.schedule(1, true, [&, text = std::string("still alive")] {
        ++count;
        timer.reset();
        seen = text; // the capture must outlive the handle
    });
    QTest::qWait(50);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(seen, "still alive");
}

// The lengths of the dock's timers are promises (the launch bounce ends 8 s after it starts, the
// Trash is looked at every 3 s): a timer of a second or more never fires before its time.
TEST(SystemClockTest, TimersOfSecondsNeverFireEarly)
{
    auto& clock = orvik::platform::Clock::system();
    QElapsedTimer elapsed;
    elapsed.start();
    std::vector<std::unique_ptr<orvik::platform::ClockTimer>> timers;
    std::vector<std::pair<int, qint64>> fired;
    for (const int intervalMs : {1030, 1170, 1370, 1590, 1810, 2190, 2330, 2470})
        timers.push_back(clock.schedule(
            intervalMs, false, [&, intervalMs] { fired.emplace_back(intervalMs, elapsed.elapsed()); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired.size() == 8; }, 30000));
    for (const auto& [intervalMs, atMs] : fired)
        EXPECT_GE(atMs, intervalMs) << intervalMs;
}
