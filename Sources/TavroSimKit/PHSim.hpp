/*
 * Declares a model with no data of its own: each report is built from the WeightState passed in.
 */
#pragma once

#include "TavroSimKit/SimModel.hpp"

namespace tavro {

// A pH meter that prints an eight-line report; answers no command.
class PHSim final : public SimModel {
public:
    // Copying as PHSim keeps the concrete type, so the simulator can own its model through a base
    // pointer.
    std::unique_ptr<SimModel> clone() const override { return std::make_unique<PHSim>(*this); }
    std::string_view id() const override;
    std::string_view terminator() const override;
    std::string printLine(const WeightState& state, std::string_view unit, int decimals) const override;
    SimReply respond(std::string_view command, WeightState& state, std::string_view unit,
                     int decimals) const override;
    std::string_view errorLine() const override;

    friend bool operator==(const PHSim&, const PHSim&) = default;
};

} // namespace tavro
