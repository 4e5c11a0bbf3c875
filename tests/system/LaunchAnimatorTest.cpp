/*
 * Tests a launch animator driven by a fake clock. Starting a bounce for a path marks it launching
 * and emits launchingChanged once, and a timer on the clock ends it 8000 ms later. The fixture
 * gives the animator a callback that it reads when a bounce starts; when the callback returns
 * false, starting does nothing and sets no timer. A repeated start never pushes back the first
 * deadline, and paths are matched as the exact strings given.
 */
#include "FakeClock.h"
#include "QtGTestPrinters.h"

#include "system/LaunchAnimator.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using orvik::LaunchAnimator;
using orvik::test::FakeClock;

namespace {

class LaunchAnimatorTest : public ::testing::Test {
protected:
    FakeClock clock;
    bool bounceOnLaunch = true;
    // The lambda reads bounceOnLaunch when it is called, so a test can turn bouncing off after
    // construction and before its first start.
    LaunchAnimator animator{clock, [this] { return bounceOnLaunch; }};
    QSignalSpy changes{&animator, &LaunchAnimator::launchingChanged};
};

TEST_F(LaunchAnimatorTest, BouncesForEightSeconds)
{
    animator.startBouncing("/apps/a.desktop");
    EXPECT_TRUE(animator.isLaunching("/apps/a.desktop"));
    EXPECT_EQ(changes.count(), 1);

    // The boundary is exact: the path is still launching at 7999 ms and has ended at 8000 ms.
    clock.advance(7999);
    EXPECT_TRUE(animator.isLaunching("/apps/a.desktop"));
    clock.advance(1);
    EXPECT_FALSE(animator.isLaunching("/apps/a.desktop"));
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(LaunchAnimatorTest, ASecondStartEndsNoLaterThanEightSecondsAfterTheFirst)
{
    animator.startBouncing("/apps/a.desktop");
    clock.advance(3000);
    animator.startBouncing("/apps/a.desktop");
    EXPECT_EQ(animator.launching().size(), 1);
    EXPECT_EQ(changes.count(), 1); // already bouncing: nothing changed

    // 3000 + 5000 is 8000 ms after the first start, so the bounce ends on the first start's
    // deadline and not 8000 ms after the second start.
    clock.advance(5000);
    EXPECT_FALSE(animator.isLaunching("/apps/a.desktop"));
    // The second start's own stop later finds nothing to end.
    animator.startBouncing("/apps/a.desktop");
    clock.advance(3000);
    EXPECT_FALSE(animator.isLaunching("/apps/a.desktop"));
}

TEST_F(LaunchAnimatorTest, KeepsPathsAsGivenAndStopsOnlyThatPath)
{
    animator.startBouncing("/apps/a.desktop");
    // A trailing slash makes a distinct key, so this start adds a third entry rather than
    // repeating the first.
    animator.startBouncing("/apps/a.desktop/");
    animator.startBouncing("/apps/b.desktop");
    EXPECT_EQ(animator.launching().size(), 3);

    animator.stop("/apps/a.desktop");
    EXPECT_EQ(animator.launching(), (QSet<QString>{"/apps/a.desktop/", "/apps/b.desktop"}));
    const int before = changes.count();
    // Stopping a path that never bounced emits no launchingChanged.
    animator.stop("/apps/never.desktop");
    EXPECT_EQ(changes.count(), before);
}

TEST_F(LaunchAnimatorTest, BounceOffChangesNothing)
{
    bounceOnLaunch = false;
    animator.startBouncing("/apps/a.desktop");
    EXPECT_TRUE(animator.launching().isEmpty());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(clock.activeTimers(), 0);
}

TEST(LaunchAnimator, PendingStopsDieWithTheAnimator)
{
    FakeClock clock;
    {
        // The animator is destroyed at the end of this block, while its stop is still pending on
        // the clock; the clock reporting no active timers afterwards shows that destruction
        // cancelled that stop.
        LaunchAnimator animator(clock, [] { return true; });
        animator.startBouncing("/apps/a.desktop");
    }
    clock.advance(10000); // must not touch the destroyed animator
    EXPECT_EQ(clock.activeTimers(), 0);
}

} // namespace
