#pragma once

#include "TavroSerial/SourceState.hpp"

#include <string>
#include <variant>

namespace tavro::test {

// A state as the byte-source tests write what they expect: "connecting", "connected",
// "failed: reason", "disconnected" or "disconnected: reason".
inline std::string describe(const SourceState& state)
{
    struct Describe {
        std::string operator()(const SourceState::Disconnected& s) const
        {
            return s.reason ? "disconnected: " + *s.reason : "disconnected";
        }
        std::string operator()(const SourceState::Failed& s) const { return "failed: " + s.reason; }
        std::string operator()(const SourceState::Connecting&) const { return "connecting"; }
        std::string operator()(const SourceState::Connected&) const { return "connected"; }
    };
    return std::visit(Describe(), state.value);
}

} // namespace tavro::test
