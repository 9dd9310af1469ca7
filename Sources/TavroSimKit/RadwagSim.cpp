/*
 * Builds weight replies that begin with the command they answer, and uses SI as that prefix for
 * unrequested prints. Commands must match exactly, in upper case. Only T and Z change the state.
 */
#include "TavroSimKit/RadwagSim.hpp"

#include "TavroSimKit/SimFormat.hpp"
#include "TavroSimKit/SimModels.hpp"

#include <cmath>

namespace tavro {

using namespace SimFormat;

namespace {

std::string weightLine(std::string_view command, const WeightState& state, std::string_view unit, int decimals)
{
    const auto reading = readNow(state);
    // Overload outranks stability: a reading that is both overloaded and unstable shows ^, and its
    // value still follows.
    const char* mark = reading.overload ? "^" : reading.stable ? " " : "?";
    // The sign has its own column, so the number is formatted from its absolute value.
    return std::string(command) + " " + mark + " " + (reading.value < 0 ? "-" : " ")
        + rightAligned(SimModels::fmt(std::fabs(reading.value), decimals), 10) + " " + unitField(unit);
}

} // namespace

std::string_view RadwagSim::id() const { return "radwag"; }
std::string_view RadwagSim::terminator() const { return "\\r\\n"; }
std::string_view RadwagSim::errorLine() const { return "ES"; }

std::string RadwagSim::printLine(const WeightState& state, std::string_view unit, int decimals) const
{
    return weightLine("SI", state, unit, decimals);
}

SimReply RadwagSim::respond(std::string_view command, WeightState& state, std::string_view unit,
                            int decimals) const
{
    if (command == "SI" || command == "S") {
        return SimReply({weightLine(command, state, unit, decimals)});
    }
    // T and Z act on the weight alike and differ only in the confirmation.
    if (command == "T") {
        state.zero();
        return SimReply({"T OK"});
    }
    if (command == "Z") {
        state.zero();
        return SimReply({"Z OK"});
    }
    return SimReply({"ES"});
}

} // namespace tavro
