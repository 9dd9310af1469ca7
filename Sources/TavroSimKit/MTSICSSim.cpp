/*
 * Answers commands matched in exact letter case, each with at least one line. Weight replies come
 * from printLine or repeat its overload form, while the zero and tare commands change the shared
 * WeightState first and then confirm. Nothing waits for stability: an unstable reading is either
 * refused or marked.
 */
#include "TavroSimKit/MTSICSSim.hpp"

#include "TavroSimKit/SimFormat.hpp"
#include "TavroSimKit/SimModels.hpp"

namespace tavro {

using namespace SimFormat;

std::string_view MTSICSSim::id() const { return "mtsics"; }
std::string_view MTSICSSim::terminator() const { return "\\r\\n"; }
std::string_view MTSICSSim::errorLine() const { return "ES"; }

std::string MTSICSSim::printLine(const WeightState& state, std::string_view unit, int decimals) const
{
    const auto reading = readNow(state);
    if (reading.overload) {
        return "S +";
    }
    // S marks a stable reading and D an unstable one, so an immediate print can still be told
    // apart.
    return std::string("S ") + (reading.stable ? "S" : "D") + " "
        + rightAligned(SimModels::fmt(reading.value, decimals), 10) + " " + std::string(unit);
}

SimReply MTSICSSim::respond(std::string_view command, WeightState& state, std::string_view unit,
                            int decimals) const
{
    if (command == "S") {
        const auto reading = readNow(state);
        // Overload is tested before stability, so a reading that is both overloaded and unstable
        // answers "S +", not "S I".
        if (reading.overload) {
            return SimReply({"S +"});
        }
        if (!reading.stable) {
            return SimReply({"S I"});
        }
        return SimReply({printLine(state, unit, decimals)});
    }
    // Unlike S, these print an unstable reading too, with the D mark.
    if (command == "SI" || command == "SIR" || command == "SU" || command == "SIU") {
        return SimReply({printLine(state, unit, decimals)});
    }
    if (command == "Z") {
        state.zero();
        return SimReply({"Z A"});
    }
    if (command == "ZI") {
        state.zero();
        return SimReply({"ZI S"});
    }
    if (command == "T" || command == "TI") {
        state.zero();
        // Read after zeroing, so the reply carries the tare that zero() leaves behind.
        const auto tare = rightAligned(SimModels::fmt(state.tare(), decimals), 10);
        // The command is echoed, so TI is answered with "TI S" and T with "T S".
        return SimReply({std::string(command) + " S " + tare + " " + std::string(unit)});
    }
    if (command == "TAC") {
        // Sets just the tare and does not call zero().
        state.setTareValue(0);
        return SimReply({"TAC A"});
    }
    if (command == "@" || command == "I4") {
        return SimReply({"I4 A \"0123456789\""});
    }
    if (command == "C") {
        // One command, two reply lines, in this order.
        return SimReply({"C B", "C A"});
    }
    if (command == "I1") {
        return SimReply({"I1 A \"01\" \"2.30\" \"2.22\" \"\" \"\""});
    }
    return SimReply({"ES"});
}

} // namespace tavro
