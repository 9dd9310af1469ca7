#pragma once

#include <chrono>

// When a simulator in a print mode prints: one period after it starts, then one period
// after each print's due time, so prints keep to the first one's grid. A time the steady
// clock cannot hold (a period of centuries) becomes the clock's last instant: such a
// simulator waits as long as the clock can and never prints.
namespace tavro::PrintSchedule {

using Clock = std::chrono::steady_clock;

// period after from, or the clock's last instant when that lies beyond it. A negative
// period counts as zero.
Clock::time_point after(Clock::time_point from, std::chrono::milliseconds period);

// The print after the one that was due at due, seen at now: period after due; when that
// has passed already (the simulator's queue stalled), period after now, so missed prints
// are skipped rather than printed in a burst.
Clock::time_point next(Clock::time_point due, Clock::time_point now, std::chrono::milliseconds period);

} // namespace tavro::PrintSchedule
