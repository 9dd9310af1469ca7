/*
 * Drives ManualLoop, whose clock is virtual: advance moves it and runs the work that falls due,
 * while runUntilIdle runs what is already due. In contrast, runUntil waits in real time for other
 * threads or descriptors and leaves the virtual clock where it is. That lets most tests compare
 * exact times without sleeping, and only the runUntil tests measure with the steady clock.
 */
#include "TavroPlatform/ManualLoop.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

namespace tavro {
namespace {

using std::chrono::milliseconds;

TEST(ManualLoop, PostedTasksRunInOrderAndNeverInline)
{
    ManualLoop loop;
    std::vector<int> order;
    loop.post([&] {
        order.push_back(1);
        loop.post([&] { order.push_back(3); });
        order.push_back(2);
    });
    std::thread other([&] { loop.post([&] { order.push_back(4); }); });
    // Joining first fixes the order: 4 is queued before the loop runs, whereas 3 is only posted
    // while the first task runs. That gives 1, 2, 4, 3.
    other.join();
    EXPECT_TRUE(order.empty());
    loop.runUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 3}));
}

TEST(ManualLoop, DelayedTasksRunAtTheirDeadlineInScheduleOrder)
{
    ManualLoop loop;
    std::vector<std::pair<char, std::int64_t>> runs;
    auto record = [&](char name) { return [&, name] { runs.emplace_back(name, loop.now()); }; };
    loop.postAfter(milliseconds(20), record('b'));
    loop.postAfter(milliseconds(10), record('a'));
    loop.postAfter(milliseconds(20), record('c'));
    loop.postAfter(milliseconds(-5), record('z'));
    // Reaches 15, so 'z' has run at 0, its negative delay counting as none, and 'a' at 10. The
    // next advance lands exactly on 20, and a deadline equal to the new time is included.
    loop.advance(milliseconds(15));
    EXPECT_EQ(runs, (std::vector<std::pair<char, std::int64_t>>{{'z', 0}, {'a', 10}}));
    loop.advance(milliseconds(5));
    EXPECT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[2], std::make_pair('b', std::int64_t(20)));
    EXPECT_EQ(runs[3], std::make_pair('c', std::int64_t(20)));
    EXPECT_EQ(loop.now(), 20);
}

TEST(ManualLoop, CancelledWorkNeverRuns)
{
    ManualLoop loop;
    int runs = 0;
    auto due = loop.postAfter(milliseconds(0), [&] { ++runs; });
    due.cancel(); // already due, not yet run
    auto later = loop.postAfter(milliseconds(50), [&] { ++runs; });
    loop.postAfter(milliseconds(10), [&] { later.cancel(); });
    TaskHandle self;
    self = loop.repeat(milliseconds(10), [&] {
        ++runs;
        self.cancel();
    });
    loop.advance(milliseconds(100));
    // The one run is the first turn of the repeat at 10, which then cancels itself. The task due
    // at 50 was cancelled at 10 too, in the middle of the same advance.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(later.isCancelled());
}

TEST(ManualLoop, RepeatKeepsItsCadenceWithoutBursts)
{
    ManualLoop loop;
    std::vector<std::int64_t> times;
    loop.repeat(milliseconds(300), [&] { times.push_back(loop.now()); });
    loop.advance(milliseconds(1000));
    // A single advance stops at each deadline on its way, so now() reads 300, 600 and 900 inside
    // the callbacks and not 1000. The next turn, at 1200, lies beyond it.
    EXPECT_EQ(times, (std::vector<std::int64_t>{300, 600, 900}));

}

TEST(ManualLoop, HugeDurationsSaturate)
{
    ManualLoop loop;
    int runs = 0;
    loop.postAfter(milliseconds::max(), [&] { ++runs; });
    loop.repeat(milliseconds::max(), [&] { ++runs; });
    loop.advance(milliseconds(1000));
    // The clock stands at 1000, so adding the largest duration would overflow; it stops at the
    // maximum instead, and the second call must keep it there.
    loop.advance(milliseconds::max());
    loop.advance(milliseconds::max());
    EXPECT_EQ(loop.now(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(runs, 0); // a saturated deadline is never reached
    EXPECT_EQ(saturatingAdd(std::numeric_limits<std::int64_t>::max() - 1, milliseconds(5)),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(saturatingAdd(-5, milliseconds::min()), std::numeric_limits<std::int64_t>::min());
}

TEST(ManualLoop, RunUntilSleepsUntilAnotherThreadPostsOrAWatchFires)
{
    ManualLoop loop;
    std::atomic<int> posted = 0;
    int ran = 0;
    std::thread poster([&] {
        std::this_thread::sleep_for(milliseconds(30));
        loop.post([&] { ++ran; });
        ++posted;
    });
    const auto began = std::chrono::steady_clock::now();
    EXPECT_TRUE(loop.runUntil([&] { return ran == 1; }, milliseconds(10'000)));
    // Far below the 10 s limit, which shows that the post woke the loop and not the timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - began, milliseconds(5'000));
    poster.join();

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    int reads = 0;
    auto watch = loop.watchFd(fds[0], [&] {
        char byte;
        reads += static_cast<int>(::read(fds[0], &byte, 1));
    });
    std::thread writer([&] {
        std::this_thread::sleep_for(milliseconds(30));
        [[maybe_unused]] const auto written = ::write(fds[1], "x", 1);
    });
    EXPECT_TRUE(loop.runUntil([&] { return reads == 1; }, milliseconds(10'000)));
    writer.join();
    // The watch ends before its descriptor is closed, because the system may give the same number
    // to another file.
    watch.cancel();
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_EQ(loop.now(), 0); // real waiting leaves the virtual clock alone
}

TEST(ManualLoop, RunUntilGivesUpAfterItsTimeoutWithoutMovingTheClock)
{
    ManualLoop loop;
    int due = 0;
    loop.postAfter(milliseconds(1), [&] { ++due; });
    const auto began = std::chrono::steady_clock::now();
    // The task is due at virtual time 1, but 50 ms of real waiting never get the clock there.
    EXPECT_FALSE(loop.runUntil([&] { return due > 0; }, milliseconds(50)));
    EXPECT_GE(std::chrono::steady_clock::now() - began, milliseconds(50));
    EXPECT_EQ(due, 0);
    // The condition is checked even with no time to wait, so one that already holds succeeds.
    EXPECT_TRUE(loop.runUntil([] { return true; }, milliseconds(0)));
}

} // namespace
} // namespace tavro
