#pragma once

#include "TavroCore/Decimal.hpp"
#include "TavroCore/Enumeration.hpp"
#include "TavroCore/Hash.hpp"
#include "TavroCore/Text.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace tavro {

enum class DecimalOut { system, dot, comma };
enum class TypingMethod { unicodeEvents, paste };
enum class SpreadsheetApp { excel, numbers };
enum class CellMove { down, right, none };

template <>
struct EnumerationCases<DecimalOut> {
    static constexpr std::array cases{
        std::pair{DecimalOut::system, std::string_view("system")},
        std::pair{DecimalOut::dot, std::string_view("dot")},
        std::pair{DecimalOut::comma, std::string_view("comma")},
    };
};

template <>
struct EnumerationCases<TypingMethod> {
    static constexpr std::array cases{
        std::pair{TypingMethod::unicodeEvents, std::string_view("unicodeEvents")},
        std::pair{TypingMethod::paste, std::string_view("paste")},
    };
};

template <>
struct EnumerationCases<SpreadsheetApp> {
    static constexpr std::array cases{
        std::pair{SpreadsheetApp::excel, std::string_view("excel")},
        std::pair{SpreadsheetApp::numbers, std::string_view("numbers")},
    };
};

template <>
struct EnumerationCases<CellMove> {
    static constexpr std::array cases{
        std::pair{CellMove::down, std::string_view("down")},
        std::pair{CellMove::right, std::string_view("right")},
        std::pair{CellMove::none, std::string_view("none")},
    };
};

// Keystroke output into the frontmost application.
struct TypingOutput {
    Text template_ = "{value}{enter}";
    DecimalOut decimalSeparator = DecimalOut::system;
    // Absent types the reading's own text; a number rounds the value to that many digits.
    std::optional<std::int64_t> fractionDigits;
    // Application identifiers allowed to receive the keystrokes; empty means any.
    std::vector<Text> onlyWhenFrontmost;
    TypingMethod method = TypingMethod::unicodeEvents;
    std::int64_t perChunkDelayMs = 2;

    friend bool operator==(const TypingOutput&, const TypingOutput&) = default;
};

// The CSV log output.
struct CSVOutput {
    // Absent means the logger's default folder; a leading "~" is the home folder.
    std::optional<Text> folder;
    bool filePerDay = true;
    DecimalOut decimalSeparator = DecimalOut::system;

    friend bool operator==(const CSVOutput&, const CSVOutput&) = default;
};

// The spreadsheet output.
struct AppleEventsOutput {
    SpreadsheetApp app = SpreadsheetApp::excel;
    CellMove move = CellMove::down;

    friend bool operator==(const AppleEventsOutput&, const AppleEventsOutput&) = default;
};

// Which readings reach the outputs.
struct FilterRule {
    bool onlyStable = true;
    bool onlyOnChange = false;
    std::int64_t minIntervalMs = 0;
    std::optional<Decimal> minValue;
    std::optional<Decimal> maxValue;
    bool skipZero = false;

    friend bool operator==(const FilterRule&, const FilterRule&) = default;
};

// Where a device's readings go, and which of them. A new profile types its readings.
struct OutputRule {
    std::optional<TypingOutput> typing = TypingOutput{};
    std::optional<CSVOutput> csv;
    std::optional<AppleEventsOutput> appleEvents;
    FilterRule filter;

    friend bool operator==(const OutputRule&, const OutputRule&) = default;
};

void hashAppend(Hasher& hasher, const TypingOutput& output);
void hashAppend(Hasher& hasher, const CSVOutput& output);
void hashAppend(Hasher& hasher, const AppleEventsOutput& output);
void hashAppend(Hasher& hasher, const FilterRule& filter);
void hashAppend(Hasher& hasher, const OutputRule& output);

} // namespace tavro
