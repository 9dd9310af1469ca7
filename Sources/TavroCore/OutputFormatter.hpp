#pragma once

#include "TavroCore/Decimal.hpp"
#include "TavroCore/Enumeration.hpp"
#include "TavroCore/Hash.hpp"
#include "TavroCore/OutputRule.hpp"
#include "TavroCore/Reading.hpp"
#include "TavroCore/Text.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavro {

// A key that a typing template can press.
enum class SpecialKey { tab, enter, return_, down, up, left, right, esc, space };

template <>
struct EnumerationCases<SpecialKey> {
    static constexpr std::array cases{
        std::pair{SpecialKey::tab, std::string_view("tab")},
        std::pair{SpecialKey::enter, std::string_view("enter")},
        std::pair{SpecialKey::return_, std::string_view("return")},
        std::pair{SpecialKey::down, std::string_view("down")},
        std::pair{SpecialKey::up, std::string_view("up")},
        std::pair{SpecialKey::left, std::string_view("left")},
        std::pair{SpecialKey::right, std::string_view("right")},
        std::pair{SpecialKey::esc, std::string_view("esc")},
        std::pair{SpecialKey::space, std::string_view("space")},
    };
};

// The symbol that stands for the key in a preview, e.g. "⇥" for tab (UTF-8).
std::string_view previewSymbol(SpecialKey key);

// By the key's stored string.
void hashAppend(Hasher& hasher, SpecialKey key);

// One piece of a rendered template: characters to type, or a key to press.
struct OutputToken {
    struct Text {
        tavro::Text text;
        friend bool operator==(const Text&, const Text&) = default;
    };
    struct Key {
        SpecialKey key = SpecialKey::tab;
        friend bool operator==(const Key&, const Key&) = default;
    };

    OutputToken(Text text) : value(std::move(text)) {}
    OutputToken(Key key) : value(key) {}

    const Text* text() const { return std::get_if<Text>(&value); }
    const Key* key() const { return std::get_if<Key>(&value); }

    std::variant<Text, Key> value;

    friend bool operator==(const OutputToken&, const OutputToken&) = default;
};

void hashAppend(Hasher& hasher, const OutputToken::Text& token);
void hashAppend(Hasher& hasher, const OutputToken::Key& token);
void hashAppend(Hasher& hasher, const OutputToken& token);

// A reading's value as text for the outputs, and typing templates as tokens. Pure; the
// date placeholders read the user's locale and time zone at the moment of the call.
namespace OutputFormatter {

// Fraction digits are clamped to 0...maxDigits: a stored setting may hold any integer, and
// no decimal has more significant digits than this.
constexpr std::int64_t maxDigits = Decimal::maxDigits;

// The number with exactly `digits` fraction digits (clamped as above): padded with zeros,
// or rounded half away from zero when it has more; a point as separator, no grouping, at
// least one integer digit, "-" before a negative number and never before a zero.
std::string plain(const Decimal& value, std::int64_t digits);

// The value text of a reading: a text reading's text unchanged; otherwise the reading's own
// text when digits is absent, else the value rounded by plain(); then every "." replaced by
// separator.
std::string value(const Reading& reading, std::optional<std::int64_t> digits, std::string_view separator);

// The separator for a decimal choice: ".", ",", or the user's locale's separator ("." when
// the locale defines none).
std::string separator(DecimalOut decimal);

// The template as text pieces and key presses, by the rules of OutputTemplate, which a
// caller that renders one template for many readings keeps instead.
std::vector<OutputToken> render(std::string_view template_, const Reading& reading,
                                std::optional<std::int64_t> digits, DecimalOut decimal, std::int64_t counter,
                                std::chrono::system_clock::time_point now);

// Text tokens as they are and keys as their symbols, joined into one display text.
std::string preview(const std::vector<OutputToken>& tokens);

} // namespace OutputFormatter

} // namespace tavro
