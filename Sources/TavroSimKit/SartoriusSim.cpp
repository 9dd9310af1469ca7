/*
 * Prints on request and zeroes silently, and gives no reply to a command it does not know. The
 * identification field is only a prefix to the weight line; the commands are the same with or
 * without it.
 */
#include "TavroSimKit/SartoriusSim.hpp"

#include "TavroSimKit/SimFormat.hpp"
#include "TavroSimKit/SimModels.hpp"

#include <cmath>

namespace tavro {

using namespace SimFormat;

SartoriusSim::SartoriusSim(bool withID) : withID_(withID) {}

std::string_view SartoriusSim::id() const { return withID_ ? "sartorius22" : "sartorius16"; }
std::string_view SartoriusSim::terminator() const { return "\\r\\n"; }
std::string_view SartoriusSim::errorLine() const { return "   Err 101    "; }

std::string SartoriusSim::printLine(const WeightState& state, std::string_view unit, int decimals) const
{
    const auto reading = readNow(state);
    std::string line = withID_ ? "N     " : "";
    if (reading.overload) {
        // These 14 characters plus CR and LF make 16, or 22 with the six-character prefix.
        return line + "      High    ";
    }
    // An unstable reading is marked only by its blank unit field.
    return line + std::string(plusMinus(reading.value))
        + rightAligned(SimModels::fmt(std::fabs(reading.value), decimals), 9) + " "
        + unitField(reading.stable ? unit : "");
}

SimReply SartoriusSim::respond(std::string_view command, WeightState& state, std::string_view unit,
                               int decimals) const
{
    // The hex escape ends at P because P is no hex digit; a letter from A to F would be absorbed
    // into it.
    if (command == "\x1BP") {
        return SimReply({printLine(state, unit, decimals)});
    }
    if (command == "\x1BT" || command == "\x1BU" || command == "\x1BV") {
        state.zero();
    }
    return std::nullopt;
}

} // namespace tavro
