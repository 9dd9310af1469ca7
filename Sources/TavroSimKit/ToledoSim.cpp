#include "TavroSimKit/ToledoSim.hpp"

#include "TavroCore/ToledoContinuous.hpp"
#include "TavroSimKit/SimFormat.hpp"

namespace tavro {

std::string_view ToledoSim::id() const { return "toledo"; }
std::string_view ToledoSim::terminator() const { return ""; }
std::string_view ToledoSim::errorLine() const { return ""; }

std::string ToledoSim::printLine(const WeightState&, std::string_view, int) const
{
    return {};
}

std::optional<Bytes> ToledoSim::printBytes(const WeightState& state, std::string_view unit, int decimals) const
{
    const auto reading = SimFormat::readNow(state);
    // The frame has no overload flag to carry, and it is always a net weight.
    return ToledoContinuous::encode(reading.value, decimals, unit != "lb", !reading.stable, true, state.tare());
}

SimReply ToledoSim::respond(std::string_view, WeightState&, std::string_view, int) const
{
    return std::nullopt;
}

} // namespace tavro
