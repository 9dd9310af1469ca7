#pragma once

#include "TavroSimKit/SimModel.hpp"

namespace tavro {

// A barcode scanner that sends one of three codes per print, with no separator; answers
// no command.
class ScannerSim final : public SimModel {
public:
    std::unique_ptr<SimModel> clone() const override { return std::make_unique<ScannerSim>(*this); }
    std::string_view id() const override;
    std::string_view terminator() const override;
    std::string printLine(const WeightState& state, std::string_view unit, int decimals) const override;
    SimReply respond(std::string_view command, WeightState& state, std::string_view unit,
                     int decimals) const override;
    std::string_view errorLine() const override;

    friend bool operator==(const ScannerSim&, const ScannerSim&) = default;
};

} // namespace tavro
