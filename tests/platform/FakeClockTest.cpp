#include "FakeClock.h"

#include <gtest/gtest.h>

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
