#pragma once

#include <optional>
#include <string>
#include <variant>

namespace tavro {

// The state of a byte source. A reason means an error that leads to a reconnect.
struct SourceState {
    struct Disconnected {
        // Present when the peer or an error ended the connection; absent after an orderly
        // stop or when never started.
        std::optional<std::string> reason;
        friend bool operator==(const Disconnected&, const Disconnected&) = default;
    };
    struct Failed {
        std::string reason;
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    struct Connecting {
        friend bool operator==(const Connecting&, const Connecting&) = default;
    };
    struct Connected {
        friend bool operator==(const Connected&, const Connected&) = default;
    };

    SourceState() : value(Disconnected{}) {}
    SourceState(Disconnected state) : value(std::move(state)) {}
    SourceState(Failed state) : value(std::move(state)) {}
    SourceState(Connecting state) : value(state) {}
    SourceState(Connected state) : value(state) {}

    std::variant<Disconnected, Failed, Connecting, Connected> value;

    friend bool operator==(const SourceState&, const SourceState&) = default;
};

} // namespace tavro
