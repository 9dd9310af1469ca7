/*
 * Writes the value and unit alone and answers a few commands; zeroing changes the shared
 * WeightState, which the next print reads.
 */
#include "TavroSimKit/GenericSim.hpp"

#include "TavroSimKit/SimCommands.hpp"
#include "TavroSimKit/SimFormat.hpp"
#include "TavroSimKit/SimModels.hpp"

namespace tavro {

using namespace SimFormat;

std::string_view GenericSim::id() const { return "generic"; }
std::string_view GenericSim::terminator() const { return "\\r\\n"; }
std::string_view GenericSim::errorLine() const { return "ERROR"; }

std::string GenericSim::printLine(const WeightState& state, std::string_view unit, int decimals) const
{
    const auto reading = readNow(state);
    // Neither overload nor instability shows in this line; just the value is taken from the
    // reading.
    return rightAligned(SimModels::fmt(reading.value, decimals), 10) + " " + std::string(unit);
}

SimReply GenericSim::respond(std::string_view command, WeightState& state, std::string_view unit,
                             int decimals) const
{
    // Folding the case first lets "p" print and "t" zero like their capitals.
    const auto upper = SimCommands::upperCased(command);
    if (upper == "P" || upper == "?") {
        return SimReply({printLine(state, unit, decimals)});
    }
    if (upper == "Z" || upper == "T") {
        state.zero();
        return SimReply({"OK"});
    }
    // An unknown command gets no reply here, not the error line.
    return std::nullopt;
}

} // namespace tavro
