// Any parse rule a user may write on any line, and the number rule on any value text.
//
// Input: the pattern, the ignore pattern and the error pattern on a line each (an empty
// line for none), a line of options, then the frame. The options are letters ("i" case-
// insensitive, "t" text value, "u" unstable without unit, "S" stable status "S", "D"
// unstable status "D"), then after a blank the decimal separator ("." without one).
#include "Fuzz/FuzzInput.hpp"
#include "Fuzz/ParseResultChecks.hpp"

#include "TavroCore/Parser.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using namespace tavro;

namespace {

// A pathological pattern gives up after a few milliseconds, to keep the runs quick.
constexpr std::chrono::milliseconds briefSearchBudget{2};

std::optional<Text> patternOf(std::string_view line)
{
    return line.empty() ? std::nullopt : std::optional<Text>(line);
}

ParseRule ruleOf(fuzz::InputLines& input)
{
    ParseRule rule{.pattern = input.line()};
    rule.ignorePattern = patternOf(input.line());
    rule.errorPattern = patternOf(input.line());
    const auto options = input.line();
    const auto blank = options.find(' ');
    const auto flags = options.substr(0, blank);
    rule.caseInsensitive = flags.find('i') != std::string_view::npos;
    rule.textValue = flags.find('t') != std::string_view::npos;
    rule.unstableWhenUnitMissing = flags.find('u') != std::string_view::npos;
    if (flags.find('S') != std::string_view::npos) {
        rule.stableStatuses = {"S"};
    }
    if (flags.find('D') != std::string_view::npos) {
        rule.unstableStatuses = {"D"};
    }
    if (blank != std::string_view::npos) {
        rule.decimalSeparator = options.substr(blank + 1);
    }
    return rule;
}

// The number rule's result is a plain decimal text without leading zeros, carrying its
// value and fraction digits, never "-0".
void checkNumber(std::string_view value, const std::optional<std::string>& sign, std::string_view separator)
{
    const auto number = Parser::number(value, sign, separator);
    if (!number) {
        return;
    }
    const auto again = Decimal::parsePlain(number->text);
    FUZZ_CHECK(again && *again == number->value && again->text() == number->text);
    FUZZ_CHECK(number->fractionDigits == number->value.fractionDigits());
    FUZZ_CHECK(!(number->value.isZero() && number->text.starts_with('-')));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputLines input(data, size);
    const ParseRule rule = ruleOf(input);
    const auto frame = input.restBytes();

    const Parser parser(rule, briefSearchBudget);
    if (!parser.hasRegex()) {
        FUZZ_CHECK(parser.compileError() && parser.compileError()->starts_with("Regex: "));
    } else {
        FUZZ_CHECK(parser.compileError().has_value() == (rule.pattern.str().find("(?<value>") == std::string::npos));
    }
    FUZZ_CHECK(parser.hasIgnore() <= rule.ignorePattern.has_value());
    FUZZ_CHECK(parser.hasError() <= rule.errorPattern.has_value());

    const Text device = "Gerät";
    const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
    const ParseResult result = parser.parse(frame, device, at);
    fuzz::checkParseResult(result, frame, device, at);

    checkNumber(input.rest(), std::nullopt, rule.decimalSeparator.str());
    checkNumber(input.rest(), std::string(rule.pattern.str()), rule.decimalSeparator.str());
    return 0;
}
