/*
 * Picks one of a few fixed codes at random for each print, so the weight state, unit and decimals
 * play no part.
 */
#include "TavroSimKit/ScannerSim.hpp"

#include "TavroSimKit/SimRandom.hpp"

#include <array>

namespace tavro {

std::string_view ScannerSim::id() const { return "scanner"; }
std::string_view ScannerSim::terminator() const { return ""; }
std::string_view ScannerSim::errorLine() const { return ""; }

std::string ScannerSim::printLine(const WeightState&, std::string_view, int) const
{
    static constexpr std::array<std::string_view, 3> codes{"4006381333931", "9783161484100", "ABC-123"};
    // The bound comes from the array itself, so it follows any change to the list.
    return std::string(codes[SimRandom::index(codes.size())]);
}

SimReply ScannerSim::respond(std::string_view, WeightState&, std::string_view, int) const
{
    return std::nullopt;
}

} // namespace tavro
