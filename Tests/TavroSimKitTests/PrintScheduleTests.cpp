#include "TavroSimKit/PrintSchedule.hpp"
#include "TavroSimKit/SimOptions.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace tavro {
namespace {

using namespace std::chrono_literals;
using Clock = PrintSchedule::Clock;

constexpr auto last = Clock::time_point::max();
// A machine that has been up for a year.
constexpr auto now = Clock::time_point(24h * 365);

TEST(PrintScheduleTests, TheFirstPrintIsOnePeriodAwayOrAsFarAsTheClockReaches)
{
    struct Case {
        std::int64_t intervalMs;
        Clock::time_point due;
    };
    const Case cases[] = {
        {0, now + 50ms},
        {std::numeric_limits<std::int64_t>::min(), now + 50ms},
        {1000, now + 1000ms},
        // About 32 years: still within the clock's reach.
        {1'000'000'000'000, now + std::chrono::milliseconds(1'000'000'000'000)},
        // About 317 years: beyond it.
        {10'000'000'000'000, last},
        {std::numeric_limits<std::int64_t>::max(), last},
    };
    for (const auto& c : cases) {
        const SimOptions options{.mode = SimMode::continuous, .intervalMs = c.intervalMs};
        EXPECT_EQ(PrintSchedule::after(now, *options.printPeriod()), c.due) << c.intervalMs;
    }
    EXPECT_EQ(PrintSchedule::after(last - 10ms, 50ms), last);
    EXPECT_EQ(PrintSchedule::after(last, 0ms), last);
}

TEST(PrintScheduleTests, PrintsKeepToTheGridAndSkipWhatAStallMissed)
{
    const auto due = now - 1ms;
    EXPECT_EQ(PrintSchedule::next(due, now, 200ms), due + 200ms);
    // The queue stalled for more than a period: one print now, none caught up.
    EXPECT_EQ(PrintSchedule::next(now - 500ms, now, 200ms), now + 200ms);
    EXPECT_EQ(PrintSchedule::next(last, now, 200ms), last);
    EXPECT_EQ(PrintSchedule::next(now, now, std::chrono::milliseconds::max()), last);
}

} // namespace
} // namespace tavro
