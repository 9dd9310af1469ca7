/*
 * Answers weight and tare commands after folding them to upper case, so si and SI are the same.
 * The weight commands share printLine, which gives one line from the current reading, stable or
 * not.
 */
#include "TavroSimKit/PMSim.hpp"

#include "TavroSimKit/SimCommands.hpp"
#include "TavroSimKit/SimFormat.hpp"
#include "TavroSimKit/SimModels.hpp"

namespace tavro {

using namespace SimFormat;

std::string_view PMSim::id() const { return "pm"; }
std::string_view PMSim::terminator() const { return "\\r\\n"; }
std::string_view PMSim::errorLine() const { return "ES"; }

std::string PMSim::printLine(const WeightState& state, std::string_view unit, int decimals) const
{
    const auto reading = readNow(state);
    // Tested first, so an overloaded reading gives this fixed text without value or unit, even in
    // reply to S.
    if (reading.overload) {
        return "SI+";
    }
    return std::string("S") + (reading.stable ? " " : "D") + " "
        + rightAligned(SimModels::fmt(reading.value, decimals), 9) + " " + std::string(unit);
}

SimReply PMSim::respond(std::string_view command, WeightState& state, std::string_view unit, int decimals) const
{
    const auto upper = SimCommands::upperCased(command);
    if (upper == "S" || upper == "SI" || upper == "SIR") {
        return SimReply({printLine(state, unit, decimals)});
    }
    if (upper == "T" || upper == "TI") {
        state.zero();
        return SimReply({"TA"});
    }
    return SimReply({"ES"});
}

} // namespace tavro
