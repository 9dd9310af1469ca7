// Typing templates as a user may write them, cut once and rendered for any reading.
//
// Input: the template; the reading's value text (a number makes a numeric reading, anything
// else a text reading); its unit (an empty line for none); the fraction digits (empty for
// none), a blank and the decimal choice as stored ("dot", "comma", "system"); then the
// received bytes.
#include "Fuzz/FuzzCheck.hpp"
#include "Fuzz/FuzzInput.hpp"

#include "TavroCore/OutputFormatter.hpp"
#include "TavroCore/OutputTemplate.hpp"
#include "TavroCore/Parser.hpp"
#include "TavroCore/TextReplace.hpp"

#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace tavro;

namespace {

Reading readingOf(std::string_view valueText, std::string_view unit, std::span<const std::uint8_t> raw)
{
    Reading reading{.unit = unit.empty() ? std::nullopt : std::optional<Text>(unit),
                    .status = Text("S"),
                    .id = Text("A-1"),
                    .raw = Bytes(raw.begin(), raw.end()),
                    .deviceName = "Waage 1"};
    if (const auto number = Parser::number(valueText, std::nullopt, ".")) {
        reading.value = number->value;
        reading.text = number->text;
        reading.fractionDigits = number->fractionDigits;
    } else {
        reading.text = valueText;
        reading.isText = true;
    }
    return reading;
}

// Exactly one text token with this text, or no token for an empty text.
bool isOneText(const std::vector<OutputToken>& tokens, std::string_view text)
{
    if (text.empty()) {
        return tokens.empty();
    }
    return tokens.size() == 1 && tokens[0].text() && tokens[0].text()->text.str() == text;
}

std::optional<std::int64_t> digitsOf(std::string_view text)
{
    std::int64_t digits = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), digits);
    return error == std::errc() ? std::optional(digits) : std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputLines input(data, size);
    const auto template_ = input.line();
    const auto valueText = input.line();
    const auto unit = input.line();
    const auto options = input.line();
    const auto blank = options.find(' ');
    const auto digits = digitsOf(options.substr(0, blank));
    const auto decimal = fromRawValue<DecimalOut>(blank == std::string_view::npos ? "" : options.substr(blank + 1))
                             .value_or(DecimalOut::dot);
    const Reading reading = readingOf(valueText, unit, input.restBytes());
    const auto seed = fuzz::seedOf({data, size});
    const std::int64_t counter = static_cast<std::int64_t>(seed) * 7919 - 1'000'000;
    const auto now = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(seed)));

    const OutputTemplate compiled(template_);
    const auto tokens = compiled.render(reading, digits, decimal, counter, now);
    // Cut once, it renders another reading as a template cut for that reading alone.
    const Reading other = readingOf(unit, valueText, {});
    FUZZ_CHECK(compiled.render(other, digits, decimal, counter + 1, now)
               == OutputFormatter::render(template_, other, digits, decimal, counter + 1, now));

    // Text runs are joined into one token, and none is empty.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (const auto* text = tokens[i].text()) {
            FUZZ_CHECK(!text->text.empty());
            FUZZ_CHECK(i + 1 == tokens.size() || !tokens[i + 1].text());
        }
    }
    // Without braces and backslashes a template is its own text.
    if (template_.find_first_of("{\\") == std::string_view::npos) {
        FUZZ_CHECK(isOneText(tokens, template_));
    }
    // Readable texts give a readable preview.
    if (fuzz::isUtf8(template_) && fuzz::isUtf8(valueText) && fuzz::isUtf8(unit)) {
        FUZZ_CHECK(fuzz::isUtf8(OutputFormatter::preview(tokens)));
    }

    // The value placeholder in any letter case is the value text, whose separator is the
    // only difference between the decimal choices.
    const std::string separator = OutputFormatter::separator(decimal);
    const std::string value = OutputFormatter::value(reading, digits, separator);
    const auto alone = OutputFormatter::render("{VALUE}", reading, digits, decimal, counter, now);
    FUZZ_CHECK(isOneText(alone, value));
    if (!reading.isText) {
        FUZZ_CHECK(replaceAll(OutputFormatter::value(reading, digits, "."), ".", separator) == value);
    }
    return 0;
}
