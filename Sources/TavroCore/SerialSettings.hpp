#pragma once

#include "TavroCore/Enumeration.hpp"
#include "TavroCore/Hash.hpp"

#include <cstdint>
#include <string>

namespace tavro {

enum class Parity { none, even, odd };
enum class FlowControl { none, rtsCts, xonXoff };

template <>
struct EnumerationCases<Parity> {
    static constexpr std::array cases{
        std::pair{Parity::none, std::string_view("none")},
        std::pair{Parity::even, std::string_view("even")},
        std::pair{Parity::odd, std::string_view("odd")},
    };
};

template <>
struct EnumerationCases<FlowControl> {
    static constexpr std::array cases{
        std::pair{FlowControl::none, std::string_view("none")},
        std::pair{FlowControl::rtsCts, std::string_view("rtsCts")},
        std::pair{FlowControl::xonXoff, std::string_view("xonXoff")},
    };
};

// How a serial port is set up. Values are stored as given; the serial port decides what
// an unusual value means (any dataBits but 7 is eight bits, any stopBits but 2 is one).
struct SerialSettings {
    std::int64_t baudRate = 9600;
    std::int64_t dataBits = 8;
    Parity parity = Parity::none;
    std::int64_t stopBits = 1;
    FlowControl flowControl = FlowControl::none;
    bool dtr = true;
    bool rts = true;
    std::int64_t interCharDelayMs = 0;

    // The short form shown to the user, such as "9600 8N1".
    std::string summary() const;

    friend bool operator==(const SerialSettings&, const SerialSettings&) = default;
};

void hashAppend(Hasher& hasher, const SerialSettings& settings);

} // namespace tavro
