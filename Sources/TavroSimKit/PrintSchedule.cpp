#include "TavroSimKit/PrintSchedule.hpp"

#include <algorithm>

namespace tavro::PrintSchedule {

Clock::time_point after(Clock::time_point from, std::chrono::milliseconds period)
{
    constexpr auto last = Clock::time_point::max();
    // Compared in milliseconds first: a long period overflows when it is turned into the
    // clock's finer ticks.
    constexpr auto longest = std::chrono::floor<std::chrono::milliseconds>(Clock::duration::max());
    period = std::max(period, std::chrono::milliseconds::zero());
    if (period >= longest) {
        return last;
    }
    const auto ticks = std::chrono::duration_cast<Clock::duration>(period);
    return from > last - ticks ? last : from + ticks;
}

Clock::time_point next(Clock::time_point due, Clock::time_point now, std::chrono::milliseconds period)
{
    const auto onGrid = after(due, period);
    return onGrid > now ? onGrid : after(now, period);
}

} // namespace tavro::PrintSchedule
