/*
 * Prints the current reading as a sign and a zero-filled magnitude, ignoring the unit and the
 * stable and overload flags.
 */
#include "TavroSimKit/UWaveSim.hpp"

#include "TavroSimKit/SimFormat.hpp"

#include <cmath>

namespace tavro {

using namespace SimFormat;

std::string_view UWaveSim::id() const { return "uwave"; }
std::string_view UWaveSim::terminator() const { return "\\r"; }
std::string_view UWaveSim::errorLine() const { return "ST1 01 02 0999999073 99"; }

std::string UWaveSim::printLine(const WeightState& state, std::string_view, int decimals) const
{
    const auto reading = readNow(state);
    // With two decimals, -1.5 becomes -00000001.50: fabs keeps the minus out of the 11 filled
    // characters.
    return std::string(plusMinus(reading.value)) + zeroFilled(std::fabs(reading.value), decimals, 11);
}

SimReply UWaveSim::respond(std::string_view, WeightState&, std::string_view, int) const
{
    return std::nullopt;
}

} // namespace tavro
