/*
 * Decides whether a reading is emitted and remembers the last one that was. dropReason tests
 * without changing the state and returns the text key of the first failed test; decide translates
 * that key, or records the reading and its time when there is none.
 */
#include "TavroCore/Filter.hpp"

#include "TavroCore/Loc.hpp"

namespace tavro {

namespace {

std::optional<std::string_view> dropReason(const FilterState& state, const Reading& reading, const FilterRule& rule,
                                           std::chrono::system_clock::time_point now)
{
    if (rule.onlyStable && !reading.stable) {
        return "unstable";
    }
    if (!reading.isText) {
        if (rule.minValue && reading.value < *rule.minValue) {
            return "below minimum";
        }
        if (rule.maxValue && reading.value > *rule.maxValue) {
            return "above maximum";
        }
        if (rule.skipZero && reading.value.isZero()) {
            return "zero";
        }
    }
    // An interval below 1 turns the test off, and a first reading has nothing to wait for.
    if (rule.minIntervalMs >= 1 && state.lastEmitTime) {
        // Fractional milliseconds count: 499.9 ms is too soon for 500.
        const std::chrono::duration<double, std::milli> elapsed = now - *state.lastEmitTime;
        if (elapsed.count() < static_cast<double>(rule.minIntervalMs)) {
            return "too soon after last value";
        }
    }
    if (rule.onlyOnChange && state.lastEmitted) {
        const Reading& last = *state.lastEmitted;
        // A reading that differs just in its stable flag counts as unchanged.
        if (last.value == reading.value && last.text == reading.text && last.unit == reading.unit) {
            return "unchanged";
        }
    }
    return std::nullopt;
}

} // namespace

FilterDecision FilterState::decide(const Reading& reading, const FilterRule& rule,
                                   std::chrono::system_clock::time_point now)
{
    if (const auto reason = dropReason(*this, reading, rule, now)) {
        return FilterDecision::Drop{Loc::loc(*reason)};
    }
    // Set together, and left alone by drops: with a 500 ms interval and an emit at 0, a drop at
    // 300 does not delay a reading at 600.
    lastEmitted = reading;
    lastEmitTime = now;
    return FilterDecision::Emit{};
}

} // namespace tavro
