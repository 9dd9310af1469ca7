#pragma once

#include "TavroSimKit/SimModel.hpp"

namespace tavro {

// A balance with ST/US lines and zero-filled numbers; Q, SI, SIR, S and ESC P print, T,
// Z and R zero.
class ANDSim final : public SimModel {
public:
    std::unique_ptr<SimModel> clone() const override { return std::make_unique<ANDSim>(*this); }
    std::string_view id() const override;
    std::string_view terminator() const override;
    std::string printLine(const WeightState& state, std::string_view unit, int decimals) const override;
    SimReply respond(std::string_view command, WeightState& state, std::string_view unit,
                     int decimals) const override;
    std::string_view errorLine() const override;

    friend bool operator==(const ANDSim&, const ANDSim&) = default;
};

} // namespace tavro
