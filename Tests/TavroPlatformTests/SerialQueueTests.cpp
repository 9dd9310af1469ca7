/*
 * Exercises SerialQueue, which runs tasks one at a time on a worker thread of its own. Results
 * come back to the test thread either through sync, which returns once its task has run, or
 * through a promise filled on the worker and awaited for up to 5 s. That hand-over is what makes
 * the plain variables written by tasks readable afterwards.
 */
#include "TavroPlatform/SerialQueue.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <future>
#include <memory>
#include <vector>

namespace tavro {
namespace {

using namespace std::chrono_literals;

TEST(SerialQueue, RunsTasksInOrderOnItsOwnThread)
{
    SerialQueue queue("qx.tavro.test");
    std::vector<int> order;
    bool onQueue = false;
    for (int i = 0; i < 100; ++i) {
        queue.async([&, i] { order.push_back(i); });
    }
    // Queued behind the 100 tasks, this also waits for them, so order can be read below without a
    // lock.
    queue.sync([&] { onQueue = queue.isCurrent(); });
    EXPECT_TRUE(onQueue);
    EXPECT_FALSE(queue.isCurrent());
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(order[i], i);
    }
}

TEST(SerialQueue, SyncFromTheQueueRunsInline)
{
    SerialQueue queue("qx.tavro.test");
    int runs = 0;
    // The inner call is made on the worker, which would wait for itself forever if the task were
    // queued.
    queue.sync([&] { queue.sync([&] { ++runs; }); });
    EXPECT_EQ(runs, 1);
}

TEST(SerialQueue, DelayedTasksRunAfterTheirDelayInDeadlineOrder)
{
    SerialQueue queue("qx.tavro.test");
    std::promise<std::vector<int>> result;
    auto order = std::make_shared<std::vector<int>>();
    const auto started = std::chrono::steady_clock::now();
    // The longest delay is queued first, so 0, 1, 2 can only result from the deadlines. This task
    // runs last and therefore hands over the list.
    queue.asyncAfter(40ms, [order, &result] {
        order->push_back(2);
        result.set_value(*order);
    });
    queue.asyncAfter(10ms, [order] { order->push_back(1); });
    queue.async([order] { order->push_back(0); });
    auto future = result.get_future();
    ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(future.get(), (std::vector<int>{0, 1, 2}));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 40ms);
}

TEST(SerialQueue, WatchReportsReadinessUntilUnwatched)
{
    SerialQueue queue("qx.tavro.test");
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    std::promise<std::string> received;
    queue.sync([&] {
        queue.watch(pipeFds[0], [&](short events) {
            ASSERT_TRUE(events & POLLIN);
            char buffer[16];
            const auto got = ::read(pipeFds[0], buffer, sizeof buffer);
            // Ends the watch before the promise is filled, since the test closes the pipe as soon
            // as it has the result.
            queue.unwatch();
            received.set_value(std::string(buffer, got > 0 ? got : 0));
        });
    });
    ASSERT_EQ(::write(pipeFds[1], "abc", 3), 3);
    auto future = received.get_future();
    ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(future.get(), "abc");
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

TEST(SerialQueue, LastOwnerMayLetGoOnTheQueueItself)
{
    auto queue = std::make_shared<SerialQueue>("qx.tavro.test");
    std::promise<void> released;
    // The capture below moves the shared pointer away, so the call goes through a plain one. The
    // task is then the sole owner.
    auto* raw = queue.get();
    raw->async([queue = std::move(queue), &released]() mutable {
        // A thread cannot join itself, so the queue's destructor has to cope with running on its
        // own worker.
        queue.reset(); // destroys the queue from its own worker
        released.set_value();
    });
    auto future = released.get_future();
    EXPECT_EQ(future.wait_for(5s), std::future_status::ready);
}

} // namespace
} // namespace tavro
