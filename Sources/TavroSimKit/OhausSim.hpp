#pragma once

#include "TavroSimKit/SimModel.hpp"

namespace tavro {

// A balance of the IP / P / SP print commands, with a Scout variant whose lines carry a
// stability field.
class OhausSim final : public SimModel {
public:
    explicit OhausSim(bool scout);
    bool scout() const { return scout_; }

    std::unique_ptr<SimModel> clone() const override { return std::make_unique<OhausSim>(*this); }
    std::string_view id() const override;
    std::string_view terminator() const override;
    std::string printLine(const WeightState& state, std::string_view unit, int decimals) const override;
    SimReply respond(std::string_view command, WeightState& state, std::string_view unit,
                     int decimals) const override;
    std::string_view errorLine() const override;

    friend bool operator==(const OhausSim&, const OhausSim&) = default;

private:
    bool scout_;
};

} // namespace tavro
