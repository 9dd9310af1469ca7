/*
 * Prints a fixed-layout line and answers one-letter commands in lower case. A missing unit is the
 * mark of an unstable reading, and overload replaces the whole line with the error line.
 */
#include "TavroSimKit/KernSim.hpp"

#include "TavroSimKit/SimFormat.hpp"
#include "TavroSimKit/SimModels.hpp"

#include <cmath>

namespace tavro {

using namespace SimFormat;

std::string_view KernSim::id() const { return "kern"; }
std::string_view KernSim::terminator() const { return "\\r\\n"; }
std::string_view KernSim::errorLine() const { return "            Error"; }

std::string KernSim::printLine(const WeightState& state, std::string_view unit, int decimals) const
{
    const auto reading = readNow(state);
    if (reading.overload) {
        return std::string(errorLine());
    }
    // The sign has its own column before the padded digits: -1.5 gives a blank, a minus, then 1.5
    // without its sign.
    return std::string(" ") + (reading.value < 0 ? "-" : " ")
        + rightAligned(SimModels::fmt(std::fabs(reading.value), decimals), 10) + " "
        + unitField(reading.stable ? unit : "");
}

SimReply KernSim::respond(std::string_view command, WeightState& state, std::string_view unit, int decimals) const
{
    if (command == "w") {
        return SimReply({printLine(state, unit, decimals)});
    }
    // While the reading is unstable this falls through to the end and gets no reply; w prints
    // regardless.
    if (command == "s" && readNow(state).stable) {
        return SimReply({printLine(state, unit, decimals)});
    }
    if (command == "t") {
        state.zero();
    }
    // Reached after zeroing as well, so t is silent like an unknown command.
    return std::nullopt;
}

} // namespace tavro
