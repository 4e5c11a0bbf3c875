#include "platform/linux/themes/PictureQueue.h"

#include <QImage>
#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace orvik::platform {
namespace {

// At most `lanes` pictures are made at once; a job held longer than the stall time (a file that
// does not answer) no longer counts, and the next starts beside it; a job whose context went
// before it started is dropped.
TEST(PictureQueue, AFewPicturesAreMadeAtOnceAndAStalledOneIsLeftBehind)
{
    PictureQueue queue(2, 300);
    std::atomic<int> started{0};
    std::atomic<bool> release{false};
    const auto held = [&] {
        ++started;
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return QImage(1, 1, QImage::Format_ARGB32);
    };
    QObject context;
    int done = 0;
    for (int i = 0; i < 4; ++i)
        queue.post(&context, held, [&done](const QImage& image) { done += image.isNull() ? 0 : 1; });
    auto* gone = new QObject;
    bool dropped = true;
    queue.post(gone, held, [&dropped](const QImage&) { dropped = false; });

    QTest::qWait(150);
    EXPECT_EQ(started.load(), 2);
    EXPECT_EQ(queue.pending(), 5);
    EXPECT_EQ(queue.runningLanes(), 2);
    delete gone;
    // Held past the stall time: two more start beside them, and the one of the gone context not.
    EXPECT_TRUE(QTest::qWaitFor([&] { return started.load() == 4; }, 5000));
    QTest::qWait(700);
    EXPECT_EQ(started.load(), 4);
    release = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return done == 4; }, 5000));
    EXPECT_EQ(queue.pending(), 0);
    EXPECT_TRUE(dropped);
}

// A job that reads its file first (through FileWork) holds its lane until it hands its picture on.
TEST(PictureQueue, AJobThatHandsItsPictureOnLaterHoldsItsLaneUntilThen)
{
    PictureQueue queue(1, 60000);
    QObject context;
    PictureQueue::Done finish;
    bool laterDone = false;
    queue.postLater(
        &context, [&](PictureQueue::Done finished) { finish = std::move(finished); },
        [&](const QImage& image) { laterDone = !image.isNull(); });
    std::atomic<bool> started{false};
    bool nextDone = false;
    queue.post(
        &context,
        [&] {
            started = true;
            return QImage(1, 1, QImage::Format_ARGB32);
        },
        [&](const QImage&) { nextDone = true; });
    QTest::qWait(100);
    ASSERT_TRUE(finish);
    EXPECT_FALSE(started.load());
    finish(QImage(1, 1, QImage::Format_ARGB32));
    EXPECT_TRUE(laterDone);
    EXPECT_TRUE(QTest::qWaitFor([&] { return nextDone; }, 5000));
    EXPECT_EQ(queue.pending(), 0);
}

} // namespace
} // namespace orvik::platform
