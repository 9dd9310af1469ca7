/*
 * Turns numbers and texts into the fixed-width pieces of instrument lines. zeroFilled pads what
 * SimModels::fmt returns, so its width includes the point and the decimals.
 */
#include "TavroSimKit/SimFormat.hpp"

#include "TavroSimKit/SimModels.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tavro {

std::string SimModels::fmt(double x, int decimals)
{
    // std::to_chars ignores the process locale, which the application sets from the
    // environment; printf would write a comma on a German desktop.
    const int precision = std::clamp(decimals, 0, 100);
    // The longest result fits: a sign, 309 digits, the point and 100 decimals make 411 characters.
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, precision);
    return std::string(buffer, result.ptr);
}

namespace SimFormat {

std::string rightAligned(std::string_view text, std::size_t width)
{
    // The sizes are unsigned: without the comparison, a text longer than width would ask for a
    // huge number of blanks.
    std::string aligned(width > text.size() ? width - text.size() : 0, ' ');
    aligned += text;
    return aligned;
}

std::string unitField(std::string_view unit)
{
    std::string field(unit.substr(0, 3));
    field.resize(3, ' ');
    return field;
}

// Callers split off the sign first, since a minus would land behind the fill: -1.5 at width 8
// gives 000-1.50.
std::string zeroFilled(double magnitude, int decimals, std::size_t width)
{
    const auto text = SimModels::fmt(magnitude, decimals);
    const char fill = std::isfinite(magnitude) ? '0' : ' ';
    return std::string(width > text.size() ? width - text.size() : 0, fill) + text;
}

std::string_view plusMinus(double value)
{
    return value < 0 ? "-" : "+";
}

WeightState::Reading readNow(const WeightState& state)
{
    return state.read(WeightState::Clock::now());
}

} // namespace SimFormat

} // namespace tavro
