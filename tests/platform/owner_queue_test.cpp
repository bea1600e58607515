#include "platform/owner_queue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace qv {
namespace {

using Queue = TOwnerQueue<int>;

TEST(OwnerQueue, WakesWhenAPostFindsItEmptyAndDeliversInOrder) {
    Queue queue;
    int wakeUps = 0;
    queue.Post(1);  // no wake-up yet: waits for one
    queue.SetWakeUp([&] { ++wakeUps; });
    EXPECT_EQ(wakeUps, 1);  // a late wake-up hears of the waiting message
    queue.Post(2);
    EXPECT_EQ(wakeUps, 1);  // the owner has not drained yet
    EXPECT_EQ(queue.Take(), 1);
    EXPECT_EQ(queue.Take(), 2);
    EXPECT_EQ(queue.Take(), std::nullopt);
    queue.Post(3);
    EXPECT_EQ(wakeUps, 2);
    queue.RemoveIf([](int m) { return m == 3; });
    EXPECT_TRUE(queue.Empty());
    queue.SetWakeUp(nullptr);
    queue.Post(4);
    EXPECT_EQ(wakeUps, 2);
}

// A wake-up that raises leaves the queue usable from the same thread: the
// check of the contract knows the wake-up has ended.
TEST(OwnerQueue, AWakeUpThatRaisesEndsItsTurn) {
    Queue queue;
    bool raise = true;
    queue.SetWakeUp([&] {
        if (raise) throw std::runtime_error("wake-up failed");
    });
    EXPECT_THROW(queue.Post(1), std::runtime_error);
    raise = false;
    EXPECT_EQ(queue.Take(), 1);  // the message was queued before the wake-up ran
    queue.Post(2);
    queue.SetWakeUp(nullptr);
    EXPECT_EQ(queue.Take(), 2);
}

// The wake-up runs under the queue's call lock: posting or setting a wake-up
// from inside it would wait for that lock (or nest two queues' locks). Debug
// builds stop at the call instead of hanging.
TEST(OwnerQueueDeathTest, AWakeUpThatPostsOrSetsAWakeUpStopsADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is in debug builds; without it these calls would hang";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto postFromWakeUp = [] {
        Queue queue;
        queue.SetWakeUp([&] { queue.Post(2); });
        queue.Post(1);
    };
    EXPECT_DEATH(postFromWakeUp(), "a wake-up must not post");

    const auto postToAnotherQueue = [] {
        Queue first, second;
        first.SetWakeUp([&] { second.Post(1); });
        first.Post(1);
    };
    EXPECT_DEATH(postToAnotherQueue(), "a wake-up must not post");

    const auto setFromWakeUp = [] {
        Queue queue;
        queue.SetWakeUp([&] { queue.SetWakeUp(nullptr); });
        queue.Post(1);
    };
    EXPECT_DEATH(setFromWakeUp(), "a wake-up must not set a wake-up");
}

}  // namespace
}  // namespace qv
