#pragma once

#include "TavroSimKit/SimModel.hpp"

namespace tavro {

// A balance with the short S, SI, SIR and T, TI command set, in any letter case.
class PMSim final : public SimModel {
public:
    std::unique_ptr<SimModel> clone() const override { return std::make_unique<PMSim>(*this); }
    std::string_view id() const override;
    std::string_view terminator() const override;
    std::string printLine(const WeightState& state, std::string_view unit, int decimals) const override;
    SimReply respond(std::string_view command, WeightState& state, std::string_view unit,
                     int decimals) const override;
    std::string_view errorLine() const override;

    friend bool operator==(const PMSim&, const PMSim&) = default;
};

} // namespace tavro
