#include "dock/panel/DockPointer.h"
#include "animation/AnimationTransaction.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvik;

namespace {

// Records every published change with the animation it was published under.
struct Recorder {
    explicit Recorder(DockPointer& pointer)
    {
        QObject::connect(&pointer, &DockPointer::locationChanged, [this, &pointer] {
            changes.push_back({pointer.location(), AnimationTransaction::current()});
        });
    }
    struct Change {
        std::optional<QPointF> location;
        std::optional<Animation> animation;
    };
    std::vector<Change> changes;
};

} // namespace

TEST(DockPointer, PublishesArrivalMovesAndDepartureWithTheirAnimations)
{
    DockPointer pointer;
    Recorder recorder(pointer);

    pointer.update(std::nullopt); // already empty: nothing
    pointer.update(QPointF(10, 20));
    pointer.update(QPointF(10.25, 19.75)); // within the dead band on both axes
    pointer.update(QPointF(10, 20.3));     // beyond it on one axis
    pointer.update(std::nullopt);
    pointer.update(std::nullopt);

    ASSERT_EQ(recorder.changes.size(), 3u);
    EXPECT_EQ(recorder.changes[0].location, QPointF(10, 20));
    EXPECT_EQ(recorder.changes[0].animation, Animation::spring(0.22, 0.9));
    EXPECT_EQ(recorder.changes[1].location, QPointF(10, 20.3));
    EXPECT_EQ(recorder.changes[1].animation, Animation::linear(1.0 / 30.0));
    EXPECT_FALSE(recorder.changes[2].location.has_value());
    EXPECT_EQ(recorder.changes[2].animation, Animation::spring(0.32, 0.88));
    // The transaction ends with the change.
    EXPECT_FALSE(AnimationTransaction::current().has_value());
}

TEST(DockPointer, DeadBandIsMeasuredFromThePublishedLocation)
{
    DockPointer pointer;
    Recorder recorder(pointer);
    pointer.update(QPointF(0, 0));
    // Creeping by 0.2 pt a sample never moves the published point away from 0 by more than
    // the dead band until the total drift exceeds it.
    pointer.update(QPointF(0.2, 0));
    pointer.update(QPointF(0.4, 0));
    ASSERT_EQ(recorder.changes.size(), 2u);
    EXPECT_EQ(pointer.location(), QPointF(0.4, 0));
}
