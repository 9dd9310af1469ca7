#pragma once

#include "TavroSimKit/SimModel.hpp"

namespace tavro {

// A gauge behind a data cable: any byte requests a reading, sent with CR only.
class MitutoyoSim final : public SimModel {
public:
    std::unique_ptr<SimModel> clone() const override { return std::make_unique<MitutoyoSim>(*this); }
    std::string_view id() const override;
    std::string_view terminator() const override;
    bool singleCharCommands() const override { return true; }
    std::string printLine(const WeightState& state, std::string_view unit, int decimals) const override;
    SimReply respond(std::string_view command, WeightState& state, std::string_view unit,
                     int decimals) const override;
    std::string_view errorLine() const override;

    friend bool operator==(const MitutoyoSim&, const MitutoyoSim&) = default;
};

} // namespace tavro
