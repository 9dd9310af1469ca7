/*
 * Produces a fixed multi-line report in which only the pH value comes from the simulated state;
 * commands are ignored.
 */
#include "TavroSimKit/PHSim.hpp"

#include "TavroSimKit/SimFormat.hpp"
#include "TavroSimKit/SimModels.hpp"

namespace tavro {

std::string_view PHSim::id() const { return "ph"; }
std::string_view PHSim::terminator() const { return "\\r\\n"; }
std::string_view PHSim::errorLine() const { return "Error"; }

std::string PHSim::printLine(const WeightState& state, std::string_view, int) const
{
    // The weight stands for the pH; the meter always shows three decimals.
    const auto reading = SimFormat::readNow(state);
    // The inner line breaks are part of the text, because the sender appends the terminator only
    // once, after the last line.
    return "<pH>\r\nNormal\r\n24-Jul-05\r\n10:56 AM\r\nPROBE\r\n" + SimModels::fmt(reading.value, 3)
        + " pH\r\n0.5 mV\r\n25.0 \u00B0C ATC";
}

SimReply PHSim::respond(std::string_view, WeightState&, std::string_view, int) const
{
    return std::nullopt;
}

} // namespace tavro
