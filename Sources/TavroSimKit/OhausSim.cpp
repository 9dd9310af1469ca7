/*
 * Turns the current reading into a fixed-column line and answers case-sensitive commands with that
 * line, a short confirmation or ES. The scout_ flag changes the id and the end of the weight line;
 * both variants share the command handling.
 */
#include "TavroSimKit/OhausSim.hpp"

#include "TavroSimKit/SimFormat.hpp"
#include "TavroSimKit/SimModels.hpp"

namespace tavro {

using namespace SimFormat;

OhausSim::OhausSim(bool scout) : scout_(scout) {}

std::string_view OhausSim::id() const { return scout_ ? "ohausScout" : "ohaus"; }
std::string_view OhausSim::terminator() const { return "\\r\\n"; }
std::string_view OhausSim::errorLine() const { return "ES"; }

std::string OhausSim::printLine(const WeightState& state, std::string_view unit, int decimals) const
{
    const auto reading = readNow(state);
    auto line = rightAligned(SimModels::fmt(reading.value, decimals), 11) + " " + rightAligned(unit, 5);
    if (scout_) {
        // Both endings are five characters long, so stability does not change the length of a
        // Scout line.
        line += reading.stable ? "     " : " ?   ";
    } else if (!reading.stable) {
        line += " ?";
    }
    return line;
}

SimReply OhausSim::respond(std::string_view command, WeightState& state, std::string_view unit, int decimals) const
{
    if (command == "IP" || command == "P") {
        return SimReply({printLine(state, unit, decimals)});
    }
    if (command == "SP") {
        if (!readNow(state).stable) {
            // Unlike ES, nullopt sends nothing at all; the request is not held until the weight
            // settles.
            return std::nullopt;
        }
        return SimReply({printLine(state, unit, decimals)});
    }
    if (command == "T" || command == "Z") {
        state.zero();
        return SimReply({"OK!"});
    }
    if (command == "PSN") {
        return SimReply({"0123456789"});
    }
    return SimReply({"ES"});
}

} // namespace tavro
