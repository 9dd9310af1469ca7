// Decimal numbers as the model keeps them: read from a device's plain text and from JSON,
// written back, compared, hashed, rounded and formatted for output.
//
// Input: two numbers on a line each, then a count of fraction digits.
#include "Fuzz/FuzzInput.hpp"
#include "Fuzz/ReadBack.hpp"

#include "TavroCore/DecodingNode.hpp"
#include "TavroCore/Decimal.hpp"
#include "TavroCore/JsonEncoding.hpp"
#include "TavroCore/OutputFormatter.hpp"

#include <charconv>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using namespace tavro;

namespace {

// Tries both readers on the same line, since either may accept what the other refuses, and returns
// an empty optional only when both do. Each result must survive its own round trip before the
// checks below use it.
std::optional<Decimal> numberOf(std::string_view text)
{
    const auto plain = Decimal::parsePlain(text);
    if (plain) {
        // Plain text has at most 38 digits and no exponent: its own text reads back alike.
        const auto again = Decimal::parsePlain(plain->text());
        FUZZ_CHECK(again && *again == *plain && again->text() == plain->text());
    }
    const auto json = Decimal::parseJSON(text);
    if (json) {
        // When both readers accept the line, they must agree on the text, not just the value, so
        // the choice between them at the end makes no difference.
        FUZZ_CHECK(!plain || plain->text() == json->text());
        const auto read = [](const JsonValue& value) { return DecodingNode(value).decimal(); };
        fuzz::checkReadsBack(*json, encodeDecimal, read);
    }
    return json ? json : plain;
}

// The numeric order of two plain texts, worked out on their digits: an independent account
// of what comparing decimals must give.
std::weak_ordering compareTexts(std::string_view a, std::string_view b)
{
    struct Parts {
        bool negative;
        std::string_view integer;
        std::string_view fraction;
    };
    // Reduces a text to a canonical form, so that equal numbers get equal parts: "-007.50" becomes
    // negative, "7" and "5".
    const auto partsOf = [](std::string_view text) {
        Parts parts{text.starts_with('-'), {}, {}};
        text.remove_prefix(parts.negative ? 1 : 0);
        const auto point = text.find('.');
        parts.integer = text.substr(0, point);
        parts.fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
        // An integer of zeros alone finds no other digit, and the minimum then strips it whole:
        // "0" becomes empty.
        parts.integer.remove_prefix(std::min(parts.integer.find_first_not_of('0'), parts.integer.size()));
        // With no digit but zeros, npos + 1 wraps to 0 and leaves the fraction empty.
        parts.fraction = parts.fraction.substr(0, parts.fraction.find_last_not_of('0') + 1);
        // Zero has no sign here, so "-0.0" and "0" compare as equal.
        if (parts.integer.empty() && parts.fraction.empty()) {
            parts.negative = false;
        }
        return parts;
    };
    const Parts x = partsOf(a);
    const Parts y = partsOf(b);
    if (x.negative != y.negative) {
        return x.negative ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    // Without leading zeros, the longer integer is the larger; at equal length, the order of the
    // characters is that of the numbers.
    std::weak_ordering magnitude = x.integer.size() <=> y.integer.size();
    if (magnitude == 0) {
        magnitude = x.integer.compare(y.integer) <=> 0;
    }
    // Fractions align at the point, so character order works at unequal lengths too: "25" comes
    // before "3", as 0.25 is below 0.3.
    if (magnitude == 0) {
        magnitude = x.fraction.compare(y.fraction) <=> 0;
    }
    // Below zero the larger magnitude is the smaller number: for -2 and -1 the magnitude says
    // greater, the result less.
    return x.negative ? 0 <=> magnitude : magnitude;
}

std::uint64_t hashOf(const Decimal& value)
{
    Hasher hasher;
    hashAppend(hasher, value);
    return hasher.value();
}

void checkRounding(const Decimal& value, std::int64_t digits)
{
    // Negative digits must be refused by rounding; the clamp to -200 keeps the cast within int.
    // Counts above 200 are left unchecked.
    if (digits < 0 || digits > 200) {
        FUZZ_CHECK(digits >= 0 || !value.rounded(static_cast<int>(std::max<std::int64_t>(digits, -200))));
        return;
    }
    const auto rounded = value.rounded(static_cast<int>(digits));
    if (rounded) {
        FUZZ_CHECK(rounded->exponent() == -digits);
        FUZZ_CHECK(rounded->rounded(static_cast<int>(digits)) == rounded);
        // Rounding to at least the digits the value already has must not change it: 1.25 to three
        // digits is still 1.25.
        FUZZ_CHECK(value.fractionDigits() > digits || *rounded == value);
    }

    // The output text: exactly the digits asked for (at most 38), the rounded value, no "-0".
    const std::string text = OutputFormatter::plain(value, digits);
    const auto wanted = std::min<std::int64_t>(digits, OutputFormatter::maxDigits);
    const auto point = text.find('.');
    FUZZ_CHECK((point == std::string::npos ? 0 : static_cast<std::int64_t>(text.size() - point - 1)) == wanted);
    const auto shown = Decimal::parsePlain(text);
    // Rounds to the capped count, not to the digits asked for, because the text shows no more than
    // that.
    const auto expected = value.rounded(static_cast<int>(wanted));
    FUZZ_CHECK(!shown || !expected || *shown == *expected);
    FUZZ_CHECK(!(text.starts_with('-') && shown && shown->isZero()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputLines input(data, size);
    const auto a = numberOf(input.line());
    const auto b = numberOf(input.line());
    const auto digitsText = input.line();
    std::int64_t digits = 0;
    // The result is not examined: a line that is no number, or one out of range, leaves digits at
    // 0.
    std::from_chars(digitsText.data(), digitsText.data() + digitsText.size(), digits);

    if (a) {
        checkRounding(*a, digits);
        FUZZ_CHECK(a->negated().negated() == *a);
        FUZZ_CHECK(a->isZero() ? !a->negated().isNegative() : a->negated().isNegative() != a->isNegative());
    }
    if (a && b) {
        const auto order = *a <=> *b;
        FUZZ_CHECK(order == compareTexts(a->text(), b->text()));
        FUZZ_CHECK((*b <=> *a) == (0 <=> order));
        FUZZ_CHECK((*a == *b) == (order == 0));
        // Equal numbers may be written differently, as 1.5 and 1.50, and must still hash alike.
        FUZZ_CHECK(!(*a == *b) || hashOf(*a) == hashOf(*b));
        if (order <= 0 && digits >= 0 && digits <= 200) {
            const auto ra = a->rounded(static_cast<int>(digits));
            const auto rb = b->rounded(static_cast<int>(digits));
            // Rounding may merge two numbers but never swap them: 1.21 and 1.24 both give 1.2 at
            // one digit, hence "at most" rather than "less".
            FUZZ_CHECK(!ra || !rb || *ra <= *rb);
        }
    }
    return 0;
}
