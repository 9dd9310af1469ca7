#pragma once

#include "TavroSimKit/SimModel.hpp"

namespace tavro {

// A scale with continuous status-word output: every print is one 18-byte frame; it
// answers no command.
class ToledoSim final : public SimModel {
public:
    std::unique_ptr<SimModel> clone() const override { return std::make_unique<ToledoSim>(*this); }
    std::string_view id() const override;
    std::string_view terminator() const override;
    std::string printLine(const WeightState& state, std::string_view unit, int decimals) const override;
    SimReply respond(std::string_view command, WeightState& state, std::string_view unit,
                     int decimals) const override;
    std::optional<Bytes> printBytes(const WeightState& state, std::string_view unit, int decimals) const override;
    std::string_view errorLine() const override;

    friend bool operator==(const ToledoSim&, const ToledoSim&) = default;
};

} // namespace tavro
