/*
 * Answers any command, whatever its text, with the same line it prints unasked, so respond never
 * looks at the command and simply calls printLine.
 */
#include "TavroSimKit/MitutoyoSim.hpp"

#include "TavroSimKit/SimFormat.hpp"

#include <cmath>

namespace tavro {

using namespace SimFormat;

std::string_view MitutoyoSim::id() const { return "mitutoyo"; }
std::string_view MitutoyoSim::terminator() const { return "\\r"; }
std::string_view MitutoyoSim::errorLine() const { return "911"; }

std::string MitutoyoSim::printLine(const WeightState& state, std::string_view, int decimals) const
{
    const auto reading = readNow(state);
    // The sign is written apart from the magnitude, so the zero padding falls between sign and
    // digits.
    return "01A" + std::string(plusMinus(reading.value)) + zeroFilled(std::fabs(reading.value), decimals, 8);
}

SimReply MitutoyoSim::respond(std::string_view, WeightState& state, std::string_view unit, int decimals) const
{
    return SimReply({printLine(state, unit, decimals)});
}

} // namespace tavro
