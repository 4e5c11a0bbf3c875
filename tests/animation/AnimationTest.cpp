/*
 * Tests for the animation module. Spring motion is checked against an RK4 integration, and for
 * overshoot and settling. Timing curves are checked against reference Bézier values, Qt's easing
 * and finite-difference slopes. AnimatedValue is driven with explicit millisecond timestamps
 * through retargets, hand-overs from timed motions to springs, and repeats. AnimationDriver and
 * Glide run on a FakeClock that the tests advance in 16 ms frames, so frame counts and timer
 * teardown are deterministic.
 */
#include "animation/Animation.h"
#include "animation/AnimatedValue.h"
#include "animation/AnimationDriver.h"
#include "animation/AnimationTransaction.h"
#include "animation/Glide.h"
#include "animation/Spring.h"
#include "animation/TimingCurve.h"

#include "FakeClock.h"

#include <QEasingCurve>
#include <QObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace orvik {
namespace {

// ---------------------------------------------------------------------------------------------
// Spring

// Integrates x'' = -k x - c x' numerically (RK4, small steps) as an independent check of the
// closed form.
Spring::State integrate(const Spring& spring, double x0, double v0, double seconds)
{
    // The response acts as the undamped period: ω0 = 2π / response, stiffness k = ω0² and damping
    // c = 2ζω0 with ζ the damping fraction. For example, response 0.3 gives ω0 ≈ 20.94 and k ≈
    // 438.6.
    const double w0 = 2.0 * std::numbers::pi / spring.response;
    const double k = w0 * w0;
    const double c = 2.0 * spring.dampingFraction * w0;
    const auto accel = [&](double x, double v) { return -k * x - c * v; };
    // The step count is fixed whatever the duration, so h = seconds / 20000. The longest case, 0.7
    // s, gives h = 35 µs.
    const int steps = 20000;
    const double h = seconds / steps;
    double x = x0;
    double v = v0;
    for (int i = 0; i < steps; ++i) {
        // RK4 on the pair (x, v): each kNx is a velocity estimate and each kNv an acceleration at
        // the start, midpoints or end of the step. They are combined below with weights 1, 2, 2, 1
        // over 6.
        const double k1x = v, k1v = accel(x, v);
        const double k2x = v + 0.5 * h * k1v, k2v = accel(x + 0.5 * h * k1x, v + 0.5 * h * k1v);
        const double k3x = v + 0.5 * h * k2v, k3v = accel(x + 0.5 * h * k2x, v + 0.5 * h * k2v);
        const double k4x = v + h * k3v, k4v = accel(x + h * k3x, v + h * k3v);
        x += h / 6.0 * (k1x + 2 * k2x + 2 * k3x + k4x);
        v += h / 6.0 * (k1v + 2 * k2v + 2 * k3v + k4v);
    }
    return {x, v};
}

// One comparison: the spring's response and damping fraction, the starting displacement and
// velocity, and the time at which the closed form and the integration are compared.
struct SpringCase {
    double response;
    double damping;
    double x0;
    double v0;
    double seconds;
};

class SpringClosedForm : public ::testing::TestWithParam<SpringCase> {};

TEST_P(SpringClosedForm, MatchesTheIntegratedMotion)
{
    const auto& c = GetParam();
    const Spring spring{c.response, c.damping};
    const auto closed = spring.evaluate(c.x0, c.v0, c.seconds);
    const auto numeric = integrate(spring, c.x0, c.v0, c.seconds);
    // Displacement must agree to 1e-6. Velocity gets a looser 1e-5, as the starting velocities in
    // the cases reach hundreds of units per second.
    EXPECT_NEAR(closed.displacement, numeric.displacement, 1e-6);
    EXPECT_NEAR(closed.velocity, numeric.velocity, 1e-5);
}

// The dock's springs (drag, pointer, removal, drop target), plus critical, overdamped and
// moving starts.
INSTANTIATE_TEST_SUITE_P(
    DockSprings, SpringClosedForm,
    ::testing::Values(SpringCase{0.3, 0.82, 1.0, 0.0, 0.1}, SpringCase{0.34, 0.82, -40.0, 0.0, 0.25},
                      SpringCase{0.22, 0.9, 12.0, 300.0, 0.05}, SpringCase{0.32, 0.88, 1.0, -5.0, 0.4},
                      SpringCase{0.3, 1.0, 1.0, 0.0, 0.3}, SpringCase{0.2, 1.0, 0.0, 10.0, 0.15},
                      SpringCase{0.5, 1.6, 3.0, 2.0, 0.5}, SpringCase{0.28, 0.85, 100.0, -800.0, 0.7}),
    [](const ::testing::TestParamInfo<SpringCase>& info) { return "case" + std::to_string(info.index); });

TEST(Spring, StepResponseOfTheCriticalSpring)
{
    // 1 − e^{−ωt}(1 + ωt) with ω = 2π / 0.3 at t = 0.3 s.
    const Spring spring{0.3, 1.0};
    EXPECT_NEAR(spring.stepValue(0.3), 1.0 - std::exp(-2 * std::numbers::pi) * (1 + 2 * std::numbers::pi),
                1e-12);
    EXPECT_NEAR(spring.stepValue(0.3), 0.98640, 1e-5);
    // At t = 0 the step response has not moved yet.
    EXPECT_DOUBLE_EQ(spring.stepValue(0.0), 0.0);
}

TEST(Spring, UnderdampedOvershootsAndCriticalDoesNot)
{
    const Spring bouncy{0.3, 0.78};
    const Spring critical{0.3, 1.0};
    double bouncyMax = 0;
    double criticalMax = 0;
    // Samples every millisecond for 1.5 s. The ζ = 0.78 spring must pass its target by more than
    // half a percent, while the critical spring never exceeds 1.
    for (int ms = 0; ms <= 1500; ++ms) {
        bouncyMax = std::max(bouncyMax, bouncy.stepValue(ms / 1000.0));
        criticalMax = std::max(criticalMax, critical.stepValue(ms / 1000.0));
    }
    EXPECT_GT(bouncyMax, 1.005);
    EXPECT_LE(criticalMax, 1.0);
}

TEST(Spring, SettlingTimeIsWhereTheMotionStaysWithinPrecision)
{
    // Springs from underdamped to overdamped, each started 40 units from rest at its target with
    // no velocity.
    for (const Spring spring : {Spring{0.3, 0.82}, Spring{0.22, 0.9}, Spring{0.3, 1.0}, Spring{0.4, 1.5}}) {
        const double precision = 0.01;
        const double t = spring.settlingTime(40.0, 0.0, precision);
        SCOPED_TRACE(spring.dampingFraction);
        // The settling time must lie between 0.8 and 6 response periods. The loop then requires
        // the displacement to stay within precision every millisecond for three more seconds, so a
        // later overshoot back out would fail.
        EXPECT_GT(t, spring.response * 0.8);
        EXPECT_LT(t, spring.response * 6.0);
        for (double s = t; s < t + 3.0; s += 0.001) {
            ASSERT_LE(std::abs(spring.evaluate(40.0, 0.0, s).displacement), precision) << s;
        }
    }
    // A spring already at its target and at rest settles at time zero.
    EXPECT_DOUBLE_EQ((Spring{0.3, 0.82}.settlingTime(0.0, 0.0, 0.01)), 0.0);
}

TEST(Spring, NonPositiveResponseJumps)
{
    // Zero, negative and NaN responses all count as instant, and evaluate reports no displacement
    // left even after 10 ms with a velocity.
    for (const double response : {0.0, -1.0, std::nan("")}) {
        const Spring spring{response, 1.0};
        EXPECT_TRUE(spring.isInstant());
        EXPECT_DOUBLE_EQ(spring.evaluate(5.0, 1.0, 0.01).displacement, 0.0);
    }
}

// ---------------------------------------------------------------------------------------------
// Timing curves

struct CurveCase {
    // Label used in failure messages and test names; x is the input progress and y the expected
    // curve value.
    const char* name;
    TimingCurve curve;
    double x;
    double y;
};

class TimingCurveValues : public ::testing::TestWithParam<CurveCase> {};

TEST_P(TimingCurveValues, MatchTheBezier)
{
    const auto& c = GetParam();
    // The curve's own value must match to 1e-5, while Qt's easing only has to agree to 2e-3.
    EXPECT_NEAR(c.curve.value(c.x), c.y, 1e-5) << c.name;
    // Qt's Bézier easing must agree, for animations run by QPropertyAnimation.
    EXPECT_NEAR(c.curve.toEasingCurve().valueForProgress(c.x), c.y, 2e-3) << c.name;
}

// Reference values from a bisection of the Bézier's x coordinate.
INSTANTIATE_TEST_SUITE_P(
    NamedCurves, TimingCurveValues,
    ::testing::Values(CurveCase{"easeInOut", TimingCurve::easeInEaseOut(), 0.1, 0.019722},
                      CurveCase{"easeInOut", TimingCurve::easeInEaseOut(), 0.25, 0.129162},
                      CurveCase{"easeInOut", TimingCurve::easeInEaseOut(), 0.5, 0.5},
                      CurveCase{"easeInOut", TimingCurve::easeInEaseOut(), 0.9, 0.980278},
                      CurveCase{"easeIn", TimingCurve::easeIn(), 0.25, 0.093465},
                      CurveCase{"easeIn", TimingCurve::easeIn(), 0.5, 0.315357},
                      CurveCase{"easeIn", TimingCurve::easeIn(), 0.9, 0.839428},
                      CurveCase{"easeOut", TimingCurve::easeOut(), 0.1, 0.160572},
                      CurveCase{"easeOut", TimingCurve::easeOut(), 0.5, 0.684643},
                      CurveCase{"easeOut", TimingCurve::easeOut(), 0.75, 0.906535},
                      CurveCase{"snappy", TimingCurve::snappy(), 0.1, 0.40425},
                      CurveCase{"snappy", TimingCurve::snappy(), 0.25, 0.761116},
                      CurveCase{"snappy", TimingCurve::snappy(), 0.75, 0.992983},
                      CurveCase{"linear", TimingCurve::linear(), 0.37, 0.37}),
    [](const ::testing::TestParamInfo<CurveCase>& info) {
        // Test names join the curve name with x as a whole percentage, truncated by the int cast.
        // For example, easeIn at 0.25 becomes "easeIn_25".
        return std::string(info.param.name) + "_" + std::to_string(static_cast<int>(info.param.x * 100));
    });

TEST(TimingCurve, IsNotQtsQuadraticFamily)
{
    // The ease-in-out of the panel animations is the (0.42, 0)(0.58, 1) curve, not InOutQuad.
    const QEasingCurve quad(QEasingCurve::InOutQuad);
    // The ease-in-out must differ from InOutQuad by more than 0.01 at 0.6, and the ease-out from
    // OutQuad by more than 0.02 at 0.1.
    EXPECT_GT(std::abs(TimingCurve::easeInEaseOut().value(0.6) - quad.valueForProgress(0.6)), 0.01);
    EXPECT_GT(std::abs(TimingCurve::easeOut().value(0.1) -
                       QEasingCurve(QEasingCurve::OutQuad).valueForProgress(0.1)),
              0.02);
}

TEST(TimingCurve, ClampsOutsideTheUnitInterval)
{
    const auto curve = TimingCurve::easeInEaseOut();
    // Progress below 0 reads as 0 and above 1 as 1. NaN also reads as 0.
    EXPECT_DOUBLE_EQ(curve.value(-0.5), 0.0);
    EXPECT_DOUBLE_EQ(curve.value(1.5), 1.0);
    EXPECT_DOUBLE_EQ(curve.value(std::nan("")), 0.0);
}

TEST(TimingCurve, SlopeMatchesFiniteDifferences)
{
    for (const auto& curve : {TimingCurve::easeInEaseOut(), TimingCurve::easeOut(), TimingCurve::snappy()}) {
        for (const double x : {0.2, 0.5, 0.8}) {
            // Central difference with h = 1e-5 at interior points, where the curve's x is moving,
            // compared to 1e-3.
            const double h = 1e-5;
            const double numeric = (curve.value(x + h) - curve.value(x - h)) / (2 * h);
            EXPECT_NEAR(curve.slope(x), numeric, 1e-3);
        }
    }
}

// Where a curve's x stands still (the ends of the linear curve, the start of an ease-out, the end
// of an ease-in) the slope is the curve's own limit there, not a stand-in for "very steep": a
// spring that takes over such a motion in the millisecond it began once carried a velocity of a
// thousand million times the span and threw the dock's tiles thousands of times their size.
TEST(TimingCurve, SlopeAtTheEndsIsTheLimitOfTheCurve)
{
    // Each expected slope is the curve's limit of dy/dx at that end. For example, snappy's start
    // is 0.9 / 0.2 = 4.5, and the ease-in-out's ends are flat at 0.
    const struct {
        const char* name;
        TimingCurve curve;
        double x;
        double slope;
    } cases[] = {{"linear start", TimingCurve::linear(), 0, 1},
                 {"linear end", TimingCurve::linear(), 1, 1},
                 {"ease-out start", TimingCurve::easeOut(), 0, 1 / 0.58},
                 {"ease-in end", TimingCurve::easeIn(), 1, 1 / 0.58},
                 {"ease-in-out start", TimingCurve::easeInEaseOut(), 0, 0},
                 {"ease-in-out end", TimingCurve::easeInEaseOut(), 1, 0},
                 {"snappy start", TimingCurve::snappy(), 0, 0.9 / 0.2},
                 {"snappy end", TimingCurve::snappy(), 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.curve.slope(c.x), c.slope, 1e-6);
        // And the slope just inside agrees with it.
        EXPECT_NEAR(c.curve.slope(c.x == 0 ? 1e-7 : 1 - 1e-7), c.slope, 1e-2);
    }
    // A vertical tangent is as steep as the curve's first hundredth, and no steeper.
    const TimingCurve upright(0.0, 0.5, 0.5, 1.0);
    // Even with a vertical tangent, the slope at 0 must be finite, steeper than in the middle, and
    // at most 100.
    EXPECT_TRUE(std::isfinite(upright.slope(0)));
    EXPECT_GT(upright.slope(0), upright.slope(0.5));
    EXPECT_LE(upright.slope(0), 100);
}

// ---------------------------------------------------------------------------------------------
// Animated values

// A spring that takes over a timed motion, at any moment of it and however late its frames come
// (or stamped before its start), moves within the span of the two motions and comes to rest.
TEST(AnimatedValue, SpringTakingOverATimedMotionStaysWithinItsSpan)
{
    // Five timed motions, the shortest lasting one 30 fps frame.
    const Animation timed[] = {Animation::linear(1.0 / 30.0), Animation::easeOut(0.2), Animation::easeIn(0.2),
                               Animation::easeInOut(0.3), Animation::timed(TimingCurve::snappy(), 0.22)};
    const Animation spring = Animation::spring(0.34, 0.82);
    for (const Animation& first : timed) {
        // The spring replaces the timed motion 0, 1, 16 or 33 ms after it began.
        for (const qint64 after : {0, 1, 16, 33}) {
            SCOPED_TRACE(testing::Message() << first.duration() << " s, taken over after " << after << " ms");
            AnimatedValue v(1);
            // The timed motion goes from 1 to 2.5 starting at 1000 ms, then the spring sends the
            // value back to 1.
            v.setTarget(2.5, first, 1000);
            v.setTarget(1, spring, 1000 + after);
            double lowest = 1;
            double highest = 1;
            // Sampling starts at 900 ms, before either motion began, to cover frames stamped
            // before the start.
            for (qint64 now = 900; now < 4000; now += 1) {
                lowest = std::min(lowest, v.value(now));
                highest = std::max(highest, v.value(now));
            }
            EXPECT_LT(highest, 2.5);
            // The lower bound allows an overshoot of at most the whole 1.5 span below the final
            // target, i.e. down to −0.5.
            EXPECT_GT(lowest, 1 - 1.5);
            EXPECT_FALSE(v.isAnimating(v.endMs()));
            // An hour after the hand-over the value must be exactly the target.
            EXPECT_DOUBLE_EQ(v.value(1000 + after + 3'600'000), 1);
        }
    }
}

TEST(AnimatedValue, ImmediateChangesJump)
{
    AnimatedValue v(10);
    v.setTarget(20, Animation::immediate(), 1000);
    // An immediate change shows the target at the same millisecond and is not animating.
    EXPECT_DOUBLE_EQ(v.value(1000), 20);
    EXPECT_FALSE(v.isAnimating(1000));
    // A spring with zero response is also instant.
    v.setTarget(30, Animation::spring(0.0, 1.0), 1000);
    EXPECT_DOUBLE_EQ(v.value(1000), 30);
}

TEST(AnimatedValue, TimedMotionFollowsItsCurveAndEnds)
{
    AnimatedValue v(0);
    v.setTarget(100, Animation::easeInOut(0.22), 1000);
    EXPECT_DOUBLE_EQ(v.value(1000), 0);
    // At 1110 ms, half of the 220 ms, the symmetric ease-in-out is halfway, i.e. 50. At 1055 ms
    // the progress is 0.25, and the motion ends at 1000 + 220 = 1220 ms.
    EXPECT_NEAR(v.value(1110), 50, 1e-6);
    EXPECT_NEAR(v.value(1000 + 55), 100 * TimingCurve::easeInEaseOut().value(0.25), 1e-6);
    EXPECT_TRUE(v.isAnimating(1219));
    EXPECT_FALSE(v.isAnimating(1220));
    EXPECT_DOUBLE_EQ(v.value(1220), 100);
    EXPECT_EQ(v.endMs(), 1220);
}

TEST(AnimatedValue, RetargetStartsFromTheShownValue)
{
    for (const Animation& animation : {Animation::easeInOut(0.3), Animation::spring(0.34, 0.82)}) {
        AnimatedValue v(0);
        v.setTarget(100, animation, 0);
        // The value shown at 120 ms is captured before the retarget; the new motion must start
        // from it.
        const double shown = v.value(120);
        v.setTarget(-50, animation, 120);
        EXPECT_NEAR(v.value(120), shown, 1e-9);
        EXPECT_NEAR(v.value(121), shown, 2.0); // no jump: one millisecond moves little
        EXPECT_DOUBLE_EQ(v.target(), -50);
        EXPECT_NEAR(v.value(v.endMs()), -50, 1e-9);
    }
}

TEST(AnimatedValue, SpringRetargetKeepsTheVelocity)
{
    AnimatedValue v(0);
    v.setTarget(100, Animation::spring(0.3, 0.82), 0);
    // The velocity at 80 ms, over 100 units per second, must survive a spring retarget to within
    // 1e-6.
    const double velocity = v.velocity(80);
    ASSERT_GT(velocity, 100.0);
    v.setTarget(120, Animation::spring(0.3, 0.82), 80);
    EXPECT_NEAR(v.velocity(80), velocity, 1e-6);
}

TEST(AnimatedValue, SpringEndsWithinItsPrecision)
{
    AnimatedValue v(0);
    // With precision 0.01, endMs is the first millisecond at which the spring counts as done. One
    // millisecond earlier it is still animating but already within 0.011 of 64.
    v.setPrecision(0.01);
    v.setTarget(64, Animation::spring(0.3, 0.82), 0);
    ASSERT_GT(v.endMs(), 200);
    EXPECT_TRUE(v.isAnimating(v.endMs() - 1));
    EXPECT_LE(std::abs(v.value(v.endMs() - 1) - 64), 0.011);
    EXPECT_FALSE(v.isAnimating(v.endMs()));
}

TEST(AnimatedValue, SettingTheSameTargetKeepsTheRunningMotion)
{
    AnimatedValue v(0);
    v.setTarget(10, Animation::linear(1.0), 0);
    // Same target with a different animation: the 1 s linear motion keeps running and is halfway,
    // 5, at 500 ms.
    v.setTarget(10, Animation::immediate(), 500);
    EXPECT_NEAR(v.value(500), 5, 1e-9);
    EXPECT_TRUE(v.isAnimating(500));
}

TEST(AnimatedValue, RepeatingAutoreverseSwingsUntilReplaced)
{
    // The launch bounce: 0.3 s ease-in-out forever with autoreverse, then 0.2 s ease-out home.
    AnimatedValue bounce(0);
    // With autoreverse, each 600 ms cycle is 300 ms up and 300 ms back. At 3075 ms, 3075 mod 600 =
    // 75, so the value is 75 ms into an upward pass, progress 0.25. endMs reports −1 because the
    // motion never ends.
    bounce.setTarget(1, Animation::easeInOut(0.3).repeatForever(true), 0);
    EXPECT_NEAR(bounce.value(150), 0.5, 1e-9);
    EXPECT_NEAR(bounce.value(300), 1.0, 1e-9);
    EXPECT_NEAR(bounce.value(450), 0.5, 1e-9);
    EXPECT_NEAR(bounce.value(600), 0.0, 1e-9);
    EXPECT_NEAR(bounce.value(3075), TimingCurve::easeInEaseOut().value(0.25), 1e-9);
    EXPECT_TRUE(bounce.isAnimating(100000));
    EXPECT_EQ(bounce.endMs(), -1);
    EXPECT_LT(bounce.velocity(450), 0.0); // on its way back

    const double shown = bounce.value(3075);
    // The replacing ease-out starts from the shown value and ends 200 ms later, at 3275 ms.
    bounce.setTarget(0, Animation::easeOut(0.2), 3075);
    EXPECT_NEAR(bounce.value(3075), shown, 1e-9);
    EXPECT_FALSE(bounce.isAnimating(3275));
    EXPECT_DOUBLE_EQ(bounce.value(3275), 0.0);
}

TEST(AnimatedValue, RepeatWithoutAutoreverseRestartsEachPass)
{
    AnimatedValue v(0);
    v.setTarget(10, Animation::linear(1.0).repeatForever(false), 0);
    // Without autoreverse each 1 s pass restarts from 0. At 1250 ms the motion is 0.25 into a
    // pass, giving 2.5, and at 2750 ms it is 0.75, giving 7.5.
    EXPECT_NEAR(v.value(1250), 2.5, 1e-9);
    EXPECT_NEAR(v.value(2750), 7.5, 1e-9);
}

// ---------------------------------------------------------------------------------------------
// Transactions

TEST(AnimationTransaction, NestsAndRestores)
{
    // No transaction is current outside withAnimation. Each nested scope restores the outer one
    // when its lambda returns, and currentOr falls back to its argument when none is current.
    EXPECT_FALSE(AnimationTransaction::current().has_value());
    const Animation removal = Animation::spring(0.35, 0.82);
    AnimationTransaction::withAnimation(removal, [&] {
        EXPECT_EQ(AnimationTransaction::current(), removal);
        AnimationTransaction::withoutAnimation([] {
            ASSERT_TRUE(AnimationTransaction::current().has_value());
            EXPECT_TRUE(AnimationTransaction::current()->isImmediate());
        });
        EXPECT_EQ(AnimationTransaction::current(), removal);
    });
    EXPECT_FALSE(AnimationTransaction::current().has_value());
    EXPECT_EQ(AnimationTransaction::currentOr(Animation::linear(0.1)), Animation::linear(0.1));
}

// ---------------------------------------------------------------------------------------------
// Driver

class AnimationDriverTest : public ::testing::Test {
protected:
    test::FakeClock clock;
    // The tests advance the clock in multiples of 16 ms, one frame each.
    AnimationDriver driver{clock, 16};
};

TEST_F(AnimationDriverTest, RunsStepsUntilTheyFinishThenIdles)
{
    QObject view;
    AnimatedValue v(0);
    v.setTarget(1, Animation::easeOut(0.1), clock.monotonicMs());
    std::vector<double> frames;
    driver.run(&view, [&](qint64 now) {
        frames.push_back(v.value(now));
        return v.isAnimating(now);
    });
    EXPECT_TRUE(driver.isRunning());
    clock.advance(1000);
    EXPECT_FALSE(driver.isRunning());
    EXPECT_EQ(clock.activeTimers(), 0);
    // A 0.1 s motion at 16 ms frames takes about six frames plus the one that reports it finished,
    // hence 6 to 8.
    ASSERT_GE(frames.size(), 6u);
    ASSERT_LE(frames.size(), 8u);
    EXPECT_DOUBLE_EQ(frames.back(), 1.0);
    for (size_t i = 1; i < frames.size(); ++i) {
        EXPECT_GT(frames[i], frames[i - 1]);
    }
}

TEST_F(AnimationDriverTest, OneStepPerContextAndDestroyedContextsDrop)
{
    auto view = std::make_unique<QObject>();
    int first = 0;
    int second = 0;
    driver.run(view.get(), [&](qint64) { return ++first, true; });
    // A second run on the same context replaces the first step: the first never runs, and the
    // second runs once per 16 ms frame, three times in 48 ms.
    driver.run(view.get(), [&](qint64) { return ++second, true; });
    clock.advance(16 * 3);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 3);
    // Destroying the context drops its step, and with no steps left the driver stops.
    view.reset();
    clock.advance(16 * 3);
    EXPECT_EQ(second, 3);
    EXPECT_FALSE(driver.isRunning());
}

TEST_F(AnimationDriverTest, AStepMayReRegisterItselfOrStop)
{
    QObject a;
    QObject b;
    int aFrames = 0;
    int bFrames = 0;
    // The step registers a replacement on its own context before returning false. The false ends
    // only the old step, so a sees the replacement's frame too, for 2 in all.
    driver.run(&a, [&](qint64) {
        ++aFrames;
        // Replaces itself with a step that finishes after one more frame.
        driver.run(&a, [&](qint64) { return ++aFrames, false; });
        return false;
    });
    driver.run(&b, [&](qint64) {
        ++bFrames;
        // Stopping itself wins over the true it returns, so b runs once.
        driver.stop(&b);
        return true;
    });
    clock.advance(16 * 5);
    EXPECT_EQ(aFrames, 2);
    EXPECT_EQ(bFrames, 1);
    EXPECT_FALSE(driver.isRunning());
}

// ---------------------------------------------------------------------------------------------
// Glide

// The value a glide shows at each of its frames, and how often it said it moved.
struct GlideFrames {
    std::vector<double> values;
    int moves = 0;
};

// Advances the clock in 16 ms frames until forMs is covered. The connection is cut before
// returning because its lambda captures the local frames by reference.
GlideFrames record(Glide& glide, test::FakeClock& clock, qint64 forMs)
{
    GlideFrames frames;
    const auto connection = QObject::connect(&glide, &Glide::moved, [&] {
        ++frames.moves;
        frames.values.push_back(glide.value());
    });
    for (qint64 passed = 0; passed < forMs; passed += 16)
        clock.advance(16);
    QObject::disconnect(connection);
    return frames;
}

TEST_F(AnimationDriverTest, AGlideAsksForFramesOnlyWhileItMoves)
{
    // A glide asks the driver for nothing until it is given a target to move to.
    Glide glide(driver, 0.25);
    EXPECT_FALSE(driver.isRunning());
    glide.setTarget(0.75, Animation::easeInOut(0.4));
    EXPECT_TRUE(driver.isRunning());
    EXPECT_DOUBLE_EQ(glide.value(), 0.25);
    EXPECT_DOUBLE_EQ(glide.target(), 0.75);
    // 200 ms is half of the 0.4 s ease-in-out.
    clock.advance(200);
    // Half the time of an ease-in-out curve is half the way.
    EXPECT_NEAR(glide.value(), 0.5, 1e-6);
    // The remaining 600 ms must show strictly rising values ending at the target. Afterwards the
    // glide must have released the driver and every timer.
    const GlideFrames frames = record(glide, clock, 600);
    ASSERT_GE(frames.moves, 10);
    EXPECT_DOUBLE_EQ(frames.values.back(), 0.75);
    for (size_t i = 1; i < frames.values.size(); ++i)
        EXPECT_GT(frames.values[i], frames.values[i - 1]);
    EXPECT_FALSE(glide.isMoving());
    EXPECT_FALSE(driver.isRunning());
    EXPECT_EQ(clock.activeTimers(), 0);

    // The target it has already costs nothing.
    glide.setTarget(0.75, Animation::easeInOut(0.4));
    EXPECT_FALSE(driver.isRunning());
    // Neither does a jump.
    glide.setValue(0.1);
    EXPECT_FALSE(driver.isRunning());
    EXPECT_DOUBLE_EQ(glide.value(), 0.1);
}

TEST_F(AnimationDriverTest, AGlideMovesAndRepaintsOnlyByVisibleSteps)
{
    struct Case {
        const char* name;
        double step;
        double target;
        // Frames asked for and `moved` said, over the second the glide lasts.
        bool runs;
        int fewestMoves;
        int mostMoves;
    };
    // With no step, every frame repaints: about 1000 / 16 ≈ 62 moves. A step of 0.1 gives about
    // ten moves. A target closer than one step is reached at once, without running the driver.
    const Case cases[] = {
        {"every frame without a step", 0, 1, true, 60, 64},
        {"a tenth at a time", 0.1, 1, true, 8, 11},
        {"a change under the step jumps", 0.1, 0.05, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Glide glide(driver, 0);
        glide.setVisibleStep(c.step);
        glide.setTarget(c.target, Animation::linear(1.0));
        EXPECT_EQ(driver.isRunning(), c.runs);
        if (!c.runs) {
            EXPECT_DOUBLE_EQ(glide.value(), c.target);
        }
        const GlideFrames frames = record(glide, clock, 1100);
        EXPECT_GE(frames.moves, c.fewestMoves);
        EXPECT_LE(frames.moves, c.mostMoves);
        for (size_t i = 1; i < frames.values.size(); ++i)
            EXPECT_GE(frames.values[i] - frames.values[i - 1] + 1e-9,
                      std::min(c.step, c.target - frames.values[i - 1]));
        EXPECT_FALSE(driver.isRunning());
        EXPECT_DOUBLE_EQ(glide.value(), c.target);
    }
}

TEST_F(AnimationDriverTest, AGlideRetargetedOnItsWayBendsFromWhereItIs)
{
    Glide glide(driver, 0);
    // Critically damped spring; after 96 ms, six frames, it must be partway, between 0.1 and 0.9.
    glide.setTarget(1, Animation::spring(0.3, 1.0));
    clock.advance(96);
    const double there = glide.value();
    ASSERT_GT(there, 0.1);
    ASSERT_LT(there, 0.9);
    glide.setTarget(0, Animation::spring(0.3, 1.0));
    // Retargeting leaves the shown value where it was.
    EXPECT_DOUBLE_EQ(glide.value(), there);
    // Its speed carries it on a little before it turns.
    clock.advance(16);
    EXPECT_GT(glide.value(), there);
    // 1500 ms of frames to let the spring settle at 0 and the driver go idle.
    record(glide, clock, 1500);
    EXPECT_FALSE(driver.isRunning());
    EXPECT_NEAR(glide.value(), 0, 1e-9);
}

} // namespace
} // namespace orvik
