#pragma once

#include "TavroCore/Decimal.hpp"
#include "TavroCore/ParseResult.hpp"
#include "TavroCore/ParseRule.hpp"
#include "TavroCore/Text.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavro {

struct ParserPattern;

// Turns frames into parse results by a ParseRule, compiled once. Copies share the
// compiled expressions and each parse borrows a matcher of its own, so copies may parse
// concurrently on different threads.
class Parser {
public:
    // How long the expressions may search one frame together: a pathological pattern
    // holds up the thread it runs on (the main thread for a device) for no longer.
    static constexpr std::chrono::milliseconds defaultSearchBudget{250};

    // A number read from the value group: the value, its normalised text and the count
    // of digits after the point in that text.
    struct Number {
        Decimal value;
        std::string text;
        int fractionDigits = 0;
        friend bool operator==(const Number&, const Number&) = default;
    };

    // Compiles the rule's three expressions. Never fails: a main pattern that does not
    // compile, or lacks a value group, is reported by compileError(); broken ignore and
    // error patterns are left out silently. searchBudget bounds the searches of each frame
    // together, so that a pathological pattern cannot freeze the caller.
    explicit Parser(ParseRule rule, std::chrono::milliseconds searchBudget = defaultSearchBudget);

    const ParseRule& rule() const { return rule_; }
    // Whether the main, ignore and error expressions compiled.
    bool hasRegex() const { return static_cast<bool>(main_); }
    bool hasIgnore() const { return static_cast<bool>(ignore_); }
    bool hasError() const { return static_cast<bool>(error_); }
    // "Regex: " and ICU's description, or the missing value group; for display.
    const std::optional<std::string>& compileError() const { return compileError_; }

    // One frame to one result; changes nothing. A line on which the expressions run out of
    // the search budget is noMatch with the line.
    ParseResult parse(std::span<const std::uint8_t> frame, const Text& deviceName,
                      std::chrono::system_clock::time_point at) const;

    // The device's number text as a decimal: blanks and brackets dropped, leading signs
    // applied over the sign group's, grouping separators dropped, the decimal separator
    // (an empty one counts as ".") made a point. Empty when the rest is not plain ASCII
    // digits with at most one point, or the number is outside Decimal's bounds.
    static std::optional<Number> number(std::string_view value, const std::optional<std::string>& sign,
                                        std::string_view decimalSeparator);

private:
    ParseRule rule_;
    std::shared_ptr<const ParserPattern> main_;
    std::shared_ptr<const ParserPattern> ignore_;
    std::shared_ptr<const ParserPattern> error_;
    std::optional<std::string> compileError_;
    std::chrono::milliseconds searchBudget_;
};

} // namespace tavro
