#pragma once

#include "Fuzz/FuzzCheck.hpp"

#include "TavroCore/Decimal.hpp"
#include "TavroCore/DecodingError.hpp"
#include "TavroCore/JsonReader.hpp"
#include "TavroCore/JsonWriter.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

namespace tavro::fuzz {

// Whether the document holds a number written with more digits than a decimal keeps.
inline bool holdsOverlongNumber(const JsonValue& value)
{
    if (const auto* number = value.number()) {
        const auto& text = number->text();
        const auto digits = std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        return digits > Decimal::maxDigits;
    }
    if (const auto* elements = value.array()) {
        return std::any_of(elements->begin(), elements->end(), holdsOverlongNumber);
    }
    if (const auto* members = value.object()) {
        return std::any_of(members->begin(), members->end(),
                           [](const auto& member) { return holdsOverlongNumber(member.second); });
    }
    return false;
}

// What is written of a value reads back as an equal value, which is written again byte for
// byte, through the writer and the reader that the files go through.
template <class T, class Encode, class Decode>
void checkReadsBack(const T& value, Encode&& encode, Decode&& decode)
{
    const JsonValue document = std::invoke(encode, value);
    const std::string written = writeJson(document);
    FUZZ_CHECK(isUtf8(written));
    std::optional<T> again;
    try {
        const JsonValue reread = readJson(written);
        again = std::invoke(decode, reread);
    } catch (const DecodingError&) {
        // A decimal read from exponent form beyond 38 digits is written with all of them,
        // which the reader refuses; that is being mended apart and is the only failure
        // let through here. Once mended, nothing reaches this line.
        FUZZ_CHECK(holdsOverlongNumber(document));
        return;
    }
    FUZZ_CHECK(*again == value);
    FUZZ_CHECK(writeJson(std::invoke(encode, *again)) == written);
}

} // namespace tavro::fuzz
