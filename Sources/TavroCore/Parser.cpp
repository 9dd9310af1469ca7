#include "TavroCore/Parser.hpp"

#include "TavroCore/Escapes.hpp"
#include "TavroCore/ParserPattern.hpp"
#include "TavroCore/TextReplace.hpp"
#include "TavroCore/ToledoContinuous.hpp"
#include "TavroCore/Unicode.hpp"

#include <unicode/unistr.h>

#include <algorithm>
#include <vector>

namespace tavro {

namespace {

// A stretch of a line by UTF-16 offsets.
struct Span {
    std::int32_t start = 0;
    std::int32_t end = 0;
    bool empty() const { return start >= end; }
};

Span whole(const icu::UnicodeString& text)
{
    return {0, text.length()};
}

// A line holds Latin-1 characters only, one UTF-16 unit each, so UTF-8 is written directly.
std::string utf8(const icu::UnicodeString& line, Span span)
{
    std::string result;
    result.reserve(static_cast<std::size_t>(span.end - span.start));
    for (std::int32_t i = span.start; i < span.end; ++i) {
        const char16_t unit = line[i];
        if (unit < 0x80) {
            result += static_cast<char>(unit);
        } else {
            result += static_cast<char>(0xC0 | (unit >> 6));
            result += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return result;
}

bool isBlank(char16_t unit)
{
    // Tab and the space separators of Latin-1; the lines hold nothing else.
    return unit == 0x09 || unit == 0x20 || unit == 0xA0;
}

// A line's span without blanks at both ends; line breaks stay.
Span trimmed(const icu::UnicodeString& line, Span span)
{
    while (span.start < span.end && isBlank(line[span.start])) {
        ++span.start;
    }
    while (span.end > span.start && isBlank(line[span.end - 1])) {
        --span.end;
    }
    return span;
}

// Where the group matched; absent when the pattern lacks it or it took no part in the match.
std::optional<Span> group(const icu::RegexMatcher& matcher, std::int32_t number)
{
    if (number < 0) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t start = matcher.start(number, status);
    const std::int32_t end = matcher.end(number, status);
    if (U_FAILURE(status) || start < 0) {
        return std::nullopt;
    }
    return Span{start, end};
}

std::optional<Text> trimmedGroup(const icu::UnicodeString& line, const icu::RegexMatcher& matcher, std::int32_t number)
{
    const auto span = group(matcher, number);
    if (!span) {
        return std::nullopt;
    }
    return Text(utf8(line, trimmed(line, *span)));
}

// The frame's TAB and bytes above 0x1F, read as Latin-1: each byte is the UTF-16 unit of
// the same value, so no decoding is needed.
icu::UnicodeString lineOf(std::span<const std::uint8_t> frame)
{
    icu::UnicodeString line;
    UChar* units = line.getBuffer(std::max<std::int32_t>(1, static_cast<std::int32_t>(frame.size())));
    std::int32_t length = 0;
    for (const std::uint8_t byte : frame) {
        if (byte == 0x09 || byte > 0x1F) {
            units[length++] = byte;
        }
    }
    line.releaseBuffer(length);
    return line;
}

bool contains(const std::vector<Text>& list, const Text& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

bool isStable(const ParseRule& rule, const std::optional<Text>& status, const std::optional<Text>& unit)
{
    const Text statusText = status.value_or(Text());
    bool stable = true;
    if (!rule.stableStatuses.empty()) {
        stable = contains(rule.stableStatuses, statusText);
    } else if (!rule.unstableStatuses.empty()) {
        stable = !contains(rule.unstableStatuses, statusText);
    }
    return stable && !(rule.unstableWhenUnitMissing && !unit);
}

} // namespace

Parser::Parser(ParseRule rule, std::chrono::milliseconds searchBudget)
    : rule_(std::move(rule)), searchBudget_(searchBudget)
{
    const std::uint32_t flags = rule_.caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0;
    std::string failure;
    main_ = compilePattern(rule_.pattern, flags, failure);
    if (!main_) {
        compileError_ = failure;
    } else if (rule_.pattern.str().find("(?<value>") == std::string::npos) {
        // Still used: a line it matches is then noMatch, which the editor shows as such.
        compileError_ = "Regex braucht eine Gruppe (?<value>...)";
    }
    if (rule_.ignorePattern) {
        ignore_ = compilePattern(*rule_.ignorePattern, flags, failure);
    }
    if (rule_.errorPattern) {
        error_ = compilePattern(*rule_.errorPattern, flags, failure);
    }
}

ParseResult Parser::parse(std::span<const std::uint8_t> frame, const Text& deviceName,
                          std::chrono::system_clock::time_point at) const
{
    const icu::UnicodeString line = lineOf(frame);
    const auto notRecognised = [&line] { return ParseResult::NoMatch{utf8(line, whole(line))}; };

    const Span trimmedLine = trimmed(line, whole(line));
    if (trimmedLine.empty()) {
        return ParseResult::Ignored{};
    }
    SearchBudget budget(searchBudget_);
    if (error_) {
        const auto found = search(*error_, line, budget).outcome;
        if (found == Outcome::failed) {
            return notRecognised();
        }
        if (found == Outcome::found) {
            return ParseResult::DeviceError{utf8(line, trimmedLine)};
        }
    }
    if (ignore_) {
        const auto found = search(*ignore_, line, budget).outcome;
        if (found == Outcome::failed) {
            return notRecognised();
        }
        if (found == Outcome::found) {
            return ParseResult::Ignored{};
        }
    }
    if (rule_.decoder && rule_.decoder->str() == "toledoContinuous") {
        return ToledoContinuous::decode(frame, deviceName, at);
    }
    if (!main_) {
        return notRecognised();
    }
    const Search match = search(*main_, line, budget);
    if (match.outcome != Outcome::found) {
        return notRecognised();
    }
    const icu::RegexMatcher& matcher = *match.matcher;
    const auto value = group(matcher, main_->value);
    if (!value) {
        return notRecognised();
    }
    const std::optional<Text> status = trimmedGroup(line, matcher, main_->status);
    std::optional<Text> unit = trimmedGroup(line, matcher, main_->unit);
    if (unit && unit->empty()) {
        unit.reset();
    }
    const std::optional<Text> id = trimmedGroup(line, matcher, main_->id);

    if (rule_.textValue) {
        const Span text = trimmed(line, *value);
        if (text.empty()) {
            return ParseResult::Ignored{};
        }
        return ParseResult::Reading{{
            .value = Decimal(),
            .text = utf8(line, text),
            .fractionDigits = 0,
            .unit = unit,
            .stable = true,
            .status = status,
            .id = id,
            .raw = Bytes(frame.begin(), frame.end()),
            .receivedAt = at,
            .deviceName = deviceName,
            .isText = true,
        }};
    }

    std::optional<std::string> sign;
    if (const auto signText = group(matcher, main_->sign)) {
        sign = utf8(line, *signText);
    }
    const auto number = Parser::number(utf8(line, *value), sign, rule_.decimalSeparator.str());
    if (!number) {
        return notRecognised();
    }
    return ParseResult::Reading{{
        .value = number->value,
        .text = number->text,
        .fractionDigits = number->fractionDigits,
        .unit = unit,
        .stable = isStable(rule_, status, unit),
        .status = status,
        .id = id,
        .raw = Bytes(frame.begin(), frame.end()),
        .receivedAt = at,
        .deviceName = deviceName,
        .isText = false,
    }};
}

std::optional<Parser::Number> Parser::number(std::string_view value, const std::optional<std::string>& sign,
                                             std::string_view decimalSeparator)
{
    std::string text;
    text.reserve(value.size());
    for (const char c : value) {
        if (c != ' ' && c != '[' && c != ']') {
            text += c;
        }
    }

    bool negative = sign && withoutBlanks(*sign) == "-";
    std::size_t signs = 0;
    while (signs < text.size() && (text[signs] == '+' || text[signs] == '-')) {
        negative ^= text[signs] == '-';
        ++signs;
    }
    text.erase(0, signs);

    // An empty separator would match everywhere; a stored rule may still hold one.
    const std::string_view separator = decimalSeparator.empty() ? std::string_view(".") : decimalSeparator;
    if (separator == ".") {
        std::erase(text, ',');
    } else {
        std::erase(text, '.');
        text = replaceAll(std::move(text), separator, ".");
    }

    const auto isNumberCharacter = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
    if (text.empty() || text == "." || !std::all_of(text.begin(), text.end(), isNumberCharacter)
        || std::count(text.begin(), text.end(), '.') > 1) {
        return std::nullopt;
    }
    if (text.front() == '.') {
        text.insert(0, "0");
    }
    if (text.back() == '.') {
        text.pop_back();
    }

    const std::string_view digits = text;
    const std::size_t point = digits.find('.');
    std::string_view integer = digits.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
    integer.remove_prefix(std::min(integer.find_first_not_of('0'), integer.size() - 1));

    std::string normalised;
    normalised.reserve(digits.size() + 1);
    if (negative && digits.find_first_of("123456789") != std::string_view::npos) {
        normalised += '-';
    }
    normalised += integer;
    if (!fraction.empty()) {
        normalised += '.';
        normalised += fraction;
    }
    // Also rejects numbers beyond Decimal's digits or fraction digits.
    const auto decimal = Decimal::parsePlain(normalised);
    if (!decimal) {
        return std::nullopt;
    }
    return Number{*decimal, normalised, static_cast<int>(fraction.size())};
}

} // namespace tavro
