#pragma once

#include "TavroCore/OutputRule.hpp"
#include "TavroCore/Reading.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <variant>

namespace tavro {

// Whether a reading goes to the outputs, and if not, why (already translated).
struct FilterDecision {
    struct Drop {
        std::string reason;
        friend bool operator==(const Drop&, const Drop&) = default;
    };
    struct Emit {
        friend bool operator==(const Emit&, const Emit&) = default;
    };

    FilterDecision(Drop drop) : value(std::move(drop)) {}
    FilterDecision(Emit emit) : value(emit) {}

    const Drop* drop() const { return std::get_if<Drop>(&value); }
    bool isEmit() const { return std::holds_alternative<Emit>(value); }

    std::variant<Drop, Emit> value;

    friend bool operator==(const FilterDecision&, const FilterDecision&) = default;
};

// A device's filter memory: the last emitted reading and when it was emitted. The interval
// and change tests measure against these, never against dropped readings.
struct FilterState {
    std::optional<Reading> lastEmitted;
    std::optional<std::chrono::system_clock::time_point> lastEmitTime;

    // Tests, in order, stability, minimum, maximum, zero (the three for numeric readings
    // only), the interval since the last emission and the change from the last emitted
    // reading; the first that fails drops the reading. Only an emit changes the state.
    FilterDecision decide(const Reading& reading, const FilterRule& rule, std::chrono::system_clock::time_point now);

    friend bool operator==(const FilterState&, const FilterState&) = default;
};

} // namespace tavro
