#pragma once

#include "TavroSimKit/SimModel.hpp"

namespace tavro {

// A gauge with wireless output: signed zero-filled numbers ended by CR; answers no command.
class UWaveSim final : public SimModel {
public:
    std::unique_ptr<SimModel> clone() const override { return std::make_unique<UWaveSim>(*this); }
    std::string_view id() const override;
    std::string_view terminator() const override;
    std::string printLine(const WeightState& state, std::string_view unit, int decimals) const override;
    SimReply respond(std::string_view command, WeightState& state, std::string_view unit,
                     int decimals) const override;
    std::string_view errorLine() const override;

    friend bool operator==(const UWaveSim&, const UWaveSim&) = default;
};

} // namespace tavro
