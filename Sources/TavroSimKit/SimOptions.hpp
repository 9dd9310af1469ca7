#pragma once

#include "TavroCore/Enumeration.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavro {

// Whether a simulated instrument only answers commands or also prints on its own.
enum class SimMode { respond, autoprint, continuous };

template <>
struct EnumerationCases<SimMode> {
    static constexpr std::array cases{
        std::pair{SimMode::respond, std::string_view("respond")},
        std::pair{SimMode::autoprint, std::string_view("autoprint")},
        std::pair{SimMode::continuous, std::string_view("continuous")},
    };
};

// How a simulator runs its instrument. Never stored.
struct SimOptions {
    SimMode mode = SimMode::respond;
    // Print period before the mode's lower bound is applied.
    std::int64_t intervalMs = 1000;
    // Handed to the model with every line it builds.
    std::string unit = "g";
    int decimals = 2;
    // Chance that a command or a print is answered with the model's error line instead.
    double errorRate = 0;

    // None in respond mode; otherwise intervalMs raised to 200 ms (autoprint) or 50 ms
    // (continuous) when smaller.
    std::optional<std::chrono::milliseconds> printPeriod() const;

    friend bool operator==(const SimOptions&, const SimOptions&) = default;
};

} // namespace tavro
