#pragma once

#include "TavroCore/Hash.hpp"
#include "TavroCore/Text.hpp"

#include <cstdint>
#include <variant>

namespace tavro {

// How a byte stream is cut into frames. Markers are texts in the escape notation.
struct FramingRule {
    // A frame ends where this byte sequence occurs.
    struct Terminator {
        Text terminator;
        friend bool operator==(const Terminator&, const Terminator&) = default;
    };
    // A frame is the bytes between a start marker and the following end marker.
    struct StartEnd {
        Text start;
        Text end;
        friend bool operator==(const StartEnd&, const StartEnd&) = default;
    };
    // Every frame has this many bytes.
    struct FixedLength {
        std::int64_t length = 0;
        friend bool operator==(const FixedLength&, const FixedLength&) = default;
    };
    // A frame ends when no byte has arrived for this many milliseconds.
    struct IdleGap {
        std::int64_t milliseconds = 0;
        friend bool operator==(const IdleGap&, const IdleGap&) = default;
    };

    // CR LF, written in the escape notation.
    FramingRule() : value(Terminator{"\\r\\n"}) {}
    FramingRule(Terminator rule) : value(std::move(rule)) {}
    FramingRule(StartEnd rule) : value(std::move(rule)) {}
    FramingRule(FixedLength rule) : value(rule) {}
    FramingRule(IdleGap rule) : value(rule) {}

    std::variant<Terminator, StartEnd, FixedLength, IdleGap> value;

    friend bool operator==(const FramingRule&, const FramingRule&) = default;
};

void hashAppend(Hasher& hasher, const FramingRule::Terminator& rule);
void hashAppend(Hasher& hasher, const FramingRule::StartEnd& rule);
void hashAppend(Hasher& hasher, const FramingRule::FixedLength& rule);
void hashAppend(Hasher& hasher, const FramingRule::IdleGap& rule);
void hashAppend(Hasher& hasher, const FramingRule& rule);

} // namespace tavro
