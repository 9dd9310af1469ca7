#pragma once

#include "TavroSimKit/SimModel.hpp"

namespace tavro {

// A balance with 16-character lines, or 22 with the identification field: ESC P prints,
// ESC T, ESC U and ESC V zero without a reply.
class SartoriusSim final : public SimModel {
public:
    explicit SartoriusSim(bool withID);
    bool withID() const { return withID_; }

    std::unique_ptr<SimModel> clone() const override { return std::make_unique<SartoriusSim>(*this); }
    std::string_view id() const override;
    std::string_view terminator() const override;
    std::string printLine(const WeightState& state, std::string_view unit, int decimals) const override;
    SimReply respond(std::string_view command, WeightState& state, std::string_view unit,
                     int decimals) const override;
    std::string_view errorLine() const override;

    friend bool operator==(const SartoriusSim&, const SartoriusSim&) = default;

private:
    bool withID_;
};

} // namespace tavro
