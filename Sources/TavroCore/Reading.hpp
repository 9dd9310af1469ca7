#pragma once

#include "TavroCore/Decimal.hpp"
#include "TavroCore/Hash.hpp"
#include "TavroCore/Text.hpp"
#include "TavroPlatform/Bytes.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tavro {

// One measurement as parsed from one frame. Never stored.
struct Reading {
    // The value with its sign; zero for a text reading.
    Decimal value;
    // The value as the parser made it; for a text reading the captured text.
    Text text;
    // Digits after the decimal point in text; 0 for a text reading.
    std::int64_t fractionDigits = 0;
    std::optional<Text> unit;
    bool stable = false;
    std::optional<Text> status;
    std::optional<Text> id;
    // The frame the reading was parsed from.
    Bytes raw;
    std::chrono::system_clock::time_point receivedAt;
    Text deviceName;
    bool isText = false;

    friend bool operator==(const Reading&, const Reading&) = default;
};

void hashAppend(Hasher& hasher, const Reading& reading);

// value, then a blank and the reading's unit when it has one: "12.5 g".
std::string withUnit(std::string value, const Reading& reading);

// The reading's own text with its unit, as the log, the menu and the windows show it.
std::string textWithUnit(const Reading& reading);

} // namespace tavro
