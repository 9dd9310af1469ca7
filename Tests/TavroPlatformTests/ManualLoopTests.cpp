#include "TavroPlatform/ManualLoop.hpp"

#include <gtest/gtest.h>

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
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(later.isCancelled());
}

TEST(ManualLoop, RepeatKeepsItsCadenceWithoutBursts)
{
    ManualLoop loop;
    std::vector<std::int64_t> times;
    loop.repeat(milliseconds(300), [&] { times.push_back(loop.now()); });
    loop.advance(milliseconds(1000));
    EXPECT_EQ(times, (std::vector<std::int64_t>{300, 600, 900}));

}

TEST(ManualLoop, HugeDurationsSaturate)
{
    ManualLoop loop;
    int runs = 0;
    loop.postAfter(milliseconds::max(), [&] { ++runs; });
    loop.repeat(milliseconds::max(), [&] { ++runs; });
    loop.advance(milliseconds(1000));
    loop.advance(milliseconds::max());
    loop.advance(milliseconds::max());
    EXPECT_EQ(loop.now(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(runs, 0); // a saturated deadline is never reached
    EXPECT_EQ(saturatingAdd(std::numeric_limits<std::int64_t>::max() - 1, milliseconds(5)),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(saturatingAdd(-5, milliseconds::min()), std::numeric_limits<std::int64_t>::min());
}

} // namespace
} // namespace tavro
