#pragma once

#include "TavroSimKit/SimModel.hpp"

namespace tavro {

// A balance speaking the MT-SICS command set: weigh stable (S) or at once (SI, SIR, SU,
// SIU), zero (Z, ZI), tare (T, TI), clear tare (TAC), identification (@, I1, I4) and
// cancel (C); anything else is answered ES.
class MTSICSSim final : public SimModel {
public:
    std::unique_ptr<SimModel> clone() const override { return std::make_unique<MTSICSSim>(*this); }
    std::string_view id() const override;
    std::string_view terminator() const override;
    std::string printLine(const WeightState& state, std::string_view unit, int decimals) const override;
    SimReply respond(std::string_view command, WeightState& state, std::string_view unit,
                     int decimals) const override;
    std::string_view errorLine() const override;

    friend bool operator==(const MTSICSSim&, const MTSICSSim&) = default;
};

} // namespace tavro
