#pragma once

#include "TavroSimKit/SimModel.hpp"

namespace tavro {

// A balance with one-letter commands: w prints, s prints when stable, t zeroes.
class KernSim final : public SimModel {
public:
    std::unique_ptr<SimModel> clone() const override { return std::make_unique<KernSim>(*this); }
    std::string_view id() const override;
    std::string_view terminator() const override;
    bool singleCharCommands() const override { return true; }
    std::string printLine(const WeightState& state, std::string_view unit, int decimals) const override;
    SimReply respond(std::string_view command, WeightState& state, std::string_view unit,
                     int decimals) const override;
    std::string_view errorLine() const override;

    friend bool operator==(const KernSim&, const KernSim&) = default;
};

} // namespace tavro
