/*
 * Writes readings as status, sign, number and unit, and answers commands matched in exact letter
 * case; print replies go through printLine, so they show overload and instability too.
 */
#include "TavroSimKit/ANDSim.hpp"

#include "TavroSimKit/SimFormat.hpp"

#include <cmath>

namespace tavro {

using namespace SimFormat;

std::string_view ANDSim::id() const { return "and"; }
// The escapes are spelled out as text: four characters, not the bytes CR and LF.
std::string_view ANDSim::terminator() const { return "\\r\\n"; }
std::string_view ANDSim::errorLine() const { return "EC,E01"; }

std::string ANDSim::printLine(const WeightState& state, std::string_view unit, int decimals) const
{
    const auto reading = readNow(state);
    if (reading.overload) {
        return "OL,+9999999E+19";
    }
    // The sign is written by itself, so the digits come from the absolute value.
    return std::string(reading.stable ? "ST," : "US,") + std::string(plusMinus(reading.value))
        + zeroFilled(std::fabs(reading.value), decimals, 8) + rightAligned(unit, 3);
}

SimReply ANDSim::respond(std::string_view command, WeightState& state, std::string_view unit, int decimals) const
{
    // The hex escape ends before P, which is no hex digit, so the last command is ESC, then P.
    if (command == "Q" || command == "SI" || command == "SIR" || command == "S" || command == "\x1BP") {
        return SimReply({printLine(state, unit, decimals)});
    }
    if (command == "T" || command == "Z" || command == "R") {
        state.zero();
        // No reply line, unlike an unknown command.
        return std::nullopt;
    }
    return SimReply({"EC,E01"});
}

} // namespace tavro
