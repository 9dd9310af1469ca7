#pragma once

#include "Fuzz/FuzzCheck.hpp"

#include "TavroCore/Decimal.hpp"
#include "TavroCore/ParseResult.hpp"

#include <chrono>
#include <cstdint>
#include <span>

namespace tavro::fuzz {

// What every parse result promises, whatever the rule and the frame: readable texts, a
// reading that carries its frame, and a number's text that is its value's own plain form
// with as many fraction digits as it says.
inline void checkParseResult(const ParseResult& result, std::span<const std::uint8_t> frame, const Text& deviceName,
                             std::chrono::system_clock::time_point at)
{
    if (const auto* reading = result.reading()) {
        FUZZ_CHECK(reading->raw == Bytes(frame.begin(), frame.end()));
        FUZZ_CHECK(reading->deviceName == deviceName && reading->receivedAt == at);
        FUZZ_CHECK(isUtf8(reading->text.str()) && !reading->text.empty());
        FUZZ_CHECK(!reading->unit || (isUtf8(reading->unit->str()) && !reading->unit->empty()));
        FUZZ_CHECK(isUtf8(reading->status.value_or(Text()).str()) && isUtf8(reading->id.value_or(Text()).str()));
        if (reading->isText) {
            FUZZ_CHECK(reading->value.isZero() && reading->fractionDigits == 0 && reading->stable);
        } else {
            const auto again = Decimal::parsePlain(reading->text.str());
            FUZZ_CHECK(again && *again == reading->value && again->text() == reading->text.str());
            FUZZ_CHECK(reading->fractionDigits == reading->value.fractionDigits());
        }
    } else if (const auto* error = result.deviceError()) {
        FUZZ_CHECK(isUtf8(error->str()) && !error->empty());
    } else if (const auto* line = result.noMatch()) {
        FUZZ_CHECK(isUtf8(line->str()));
    }
}

} // namespace tavro::fuzz
