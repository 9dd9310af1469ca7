#pragma once

#include "TavroSimKit/SimModel.hpp"

namespace tavro {

// A plain numeric scale line with print (P, ?), zero (Z) and tare (T) commands in any
// letter case.
class GenericSim final : public SimModel {
public:
    std::unique_ptr<SimModel> clone() const override { return std::make_unique<GenericSim>(*this); }
    std::string_view id() const override;
    std::string_view terminator() const override;
    std::string printLine(const WeightState& state, std::string_view unit, int decimals) const override;
    SimReply respond(std::string_view command, WeightState& state, std::string_view unit,
                     int decimals) const override;
    std::string_view errorLine() const override;

    friend bool operator==(const GenericSim&, const GenericSim&) = default;
};

} // namespace tavro
