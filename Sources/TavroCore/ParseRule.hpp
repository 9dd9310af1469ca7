#pragma once

#include "TavroCore/Hash.hpp"
#include "TavroCore/Text.hpp"

#include <optional>
#include <vector>

namespace tavro {

// How a frame becomes a reading: an ICU regular expression with the named groups
// value (required), unit, status, sign and id.
struct ParseRule {
    Text pattern;
    std::vector<Text> stableStatuses;
    std::vector<Text> unstableStatuses;
    std::optional<Text> ignorePattern;
    std::optional<Text> errorPattern;
    Text decimalSeparator = ".";
    bool caseInsensitive = false;
    bool unstableWhenUnitMissing = false;
    bool textValue = false;
    // A built-in frame decoder that replaces the pattern's value extraction.
    std::optional<Text> decoder;

    friend bool operator==(const ParseRule&, const ParseRule&) = default;
};

void hashAppend(Hasher& hasher, const ParseRule& rule);

} // namespace tavro
