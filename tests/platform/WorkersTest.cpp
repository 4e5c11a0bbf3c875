#include "platform/Background.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace orvik::platform {
namespace {

using namespace std::chrono_literals;

// A worker that ends in time is waited for; one that is held (as by a file system that does not
// answer) is given up on after the wait; once the end has begun nothing starts, and the workers
// are told to stop.
TEST(Workers, TheEndWaitsForWorkersOnlyAsLongAsItSaysAndStartsNoneAfter)
{
    Workers workers;
    std::atomic<bool> release{false};
    std::atomic<bool> sawStop{false};
    {
        Workers::Running held = workers.enter();
        ASSERT_TRUE(held);
        std::thread([running = std::move(held), &release, &sawStop, &workers]() mutable {
            while (!release.load())
                std::this_thread::sleep_for(1ms);
            sawStop = workers.stopping();
            running.release();
        }).detach();
    }
    Workers::Running quick = workers.enter();
    std::thread([running = std::move(quick)]() mutable {
        std::this_thread::sleep_for(20ms);
        running.release();
    }).detach();
    EXPECT_EQ(workers.running(), 2);

    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(workers.finish(200ms)) << "a held worker still runs";
    EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
    EXPECT_EQ(workers.running(), 1) << "the quick one ended meanwhile";
    EXPECT_TRUE(workers.stopping());
    EXPECT_FALSE(workers.enter()) << "nothing starts once the end has begun";

    release = true;
    EXPECT_TRUE(workers.finish(5s));
    EXPECT_TRUE(sawStop);
    EXPECT_EQ(workers.running(), 0);
}

} // namespace
} // namespace orvik::platform
