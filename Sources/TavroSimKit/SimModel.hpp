#pragma once

#include "TavroPlatform/Bytes.hpp"
#include "TavroSimKit/WeightState.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro {

// Reply lines in order, without line ends; none when the instrument does not answer.
using SimReply = std::optional<std::vector<std::string>>;

// One simulated instrument protocol. Implementations are constant records: everything
// that changes lives in the WeightState they are handed. Texts are UTF-8; the simulator
// sends each character below U+0100 as that byte.
class SimModel {
public:
    virtual ~SimModel() = default;

    // A simulator keeps its own copy.
    virtual std::unique_ptr<SimModel> clone() const = 0;

    virtual std::string_view id() const = 0;
    // In the escape notation; appended to every line sent.
    virtual std::string_view terminator() const = 0;
    // Every received byte but CR and LF is one command.
    virtual bool singleCharCommands() const { return false; }
    // The current value line without line end (a report may hold inner line breaks).
    virtual std::string printLine(const WeightState& state, std::string_view unit, int decimals) const = 0;
    // The answer to one command; may zero the weight. The command is the Latin-1 text of
    // the received bytes (UTF-8 encoded).
    virtual SimReply respond(std::string_view command, WeightState& state, std::string_view unit,
                             int decimals) const = 0;
    // A complete raw frame to print instead of printLine, sent without terminator.
    virtual std::optional<Bytes> printBytes(const WeightState&, std::string_view, int) const
    {
        return std::nullopt;
    }
    // Sent in place of a reply or print when an error is injected.
    virtual std::string_view errorLine() const = 0;

protected:
    SimModel() = default;
    SimModel(const SimModel&) = default;
    SimModel& operator=(const SimModel&) = default;
    // For the models' own defaulted equality.
    bool operator==(const SimModel&) const = default;
};

} // namespace tavro
