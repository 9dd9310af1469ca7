#pragma once

#include "TavroCore/Hash.hpp"
#include "TavroCore/Reading.hpp"
#include "TavroCore/Text.hpp"

#include <variant>

namespace tavro {

// What one frame turned into: a reading, an error the device reports, a line nothing
// recognised, or a line to ignore.
struct ParseResult {
    // A value was recognised.
    struct Reading {
        tavro::Reading reading;
        friend bool operator==(const Reading&, const Reading&) = default;
    };
    // The line matched the error expression; the trimmed line.
    struct DeviceError {
        Text text;
        friend bool operator==(const DeviceError&, const DeviceError&) = default;
    };
    // Nothing recognised; the whole line, untrimmed.
    struct NoMatch {
        Text text;
        friend bool operator==(const NoMatch&, const NoMatch&) = default;
    };
    // A blank line, a line matching the ignore expression, or an empty text value.
    struct Ignored {
        friend bool operator==(const Ignored&, const Ignored&) = default;
    };

    ParseResult(Reading reading) : value(std::move(reading)) {}
    ParseResult(DeviceError error) : value(std::move(error)) {}
    ParseResult(NoMatch noMatch) : value(std::move(noMatch)) {}
    ParseResult(Ignored ignored) : value(ignored) {}

    // The payload of the case, or null for another case.
    const tavro::Reading* reading() const;
    const Text* deviceError() const;
    const Text* noMatch() const;
    bool isIgnored() const { return std::holds_alternative<Ignored>(value); }

    std::variant<Reading, DeviceError, NoMatch, Ignored> value;

    friend bool operator==(const ParseResult&, const ParseResult&) = default;
};

void hashAppend(Hasher& hasher, const ParseResult::Reading& result);
void hashAppend(Hasher& hasher, const ParseResult::DeviceError& result);
void hashAppend(Hasher& hasher, const ParseResult::NoMatch& result);
void hashAppend(Hasher& hasher, const ParseResult::Ignored& result);
void hashAppend(Hasher& hasher, const ParseResult& result);

} // namespace tavro
