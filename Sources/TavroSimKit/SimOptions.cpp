/*
 * Derives the print period from mode and interval: 100 ms becomes 200 in autoprint but stays 100
 * in continuous.
 */
#include "TavroSimKit/SimOptions.hpp"

#include <algorithm>

namespace tavro {

std::optional<std::chrono::milliseconds> SimOptions::printPeriod() const
{
    switch (mode) {
    case SimMode::respond: return std::nullopt;
    case SimMode::autoprint: return std::chrono::milliseconds(std::max<std::int64_t>(intervalMs, 200));
    case SimMode::continuous: return std::chrono::milliseconds(std::max<std::int64_t>(intervalMs, 50));
    }
    // Reached only when mode holds no enumerator's value.
    return std::nullopt;
}

} // namespace tavro
