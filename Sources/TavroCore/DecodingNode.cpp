/*
 * Turns JSON values into checked C++ values, or throws a DecodingError that carries the path to
 * the value. Member lookups go through object() and hand out child nodes with a path one step
 * longer; the typed reads then work on such a node's own value. Integers pass through Decimal and
 * a 128-bit magnitude, so no floating point is involved and range checks happen before narrowing.
 * Nodes hold a pointer into the document, which must outlive them.
 */
#include "TavroCore/DecodingNode.hpp"

#include "TavroCore/JsonWriter.hpp"

#include <limits>

namespace tavro {

namespace {

using Magnitude = unsigned __int128;

// Counted in bytes of the source text, before any JSON escaping, so a quoted result can be longer.
constexpr std::size_t maxQuotedBytes = 40;

// The exact value of an integral number as sign and magnitude. outOfRange marks numbers
// whose magnitude passes 2^64, which no field takes; the callers check their own range.
struct Integral {
    bool negative = false;
    Magnitude magnitude = 0;
    bool outOfRange = false;
};

// nullopt when the number has a fraction.
std::optional<Integral> integralValue(const JsonNumber& number)
{
    // Bounds the scaling up below. A number with no positive exponent returns unflagged even above
    // this, so callers must still compare the magnitude.
    constexpr Magnitude ceiling = Magnitude(1) << 64;
    const auto decimal = Decimal::parseJSON(number.text());
    if (!decimal) {
        // The grammar holds, so only the decimal bounds were exceeded.
        return Integral{.outOfRange = true};
    }
    Magnitude magnitude = decimal->coefficient();
    int exponent = decimal->exponent();
    // Strips one trailing zero per step: 500e-2 goes 500, 50, 5 and is integral, while 5.5 is 55
    // with exponent -1 and stops at the remainder 5. A zero ends the loop at once, whatever its
    // exponent.
    for (; exponent < 0 && magnitude != 0; ++exponent) {
        if (magnitude % 10 != 0) {
            return std::nullopt;
        }
        magnitude /= 10;
    }
    for (; exponent > 0 && magnitude != 0; --exponent) {
        // Tested before multiplying, so the product stays within 2^64 and cannot wrap 128 bits,
        // however large the exponent.
        if (magnitude > ceiling / 10) {
            return Integral{.outOfRange = true};
        }
        magnitude *= 10;
    }
    return Integral{.negative = decimal->isNegative(), .magnitude = magnitude};
}

// Cut on a UTF-8 boundary, so the description stays valid text.
std::string_view shortened(std::string_view text, bool& cut)
{
    cut = text.size() > maxQuotedBytes;
    if (!cut) {
        return text;
    }
    std::size_t end = maxQuotedBytes;
    // text[end] is the first byte dropped. While it is a continuation byte, the cut would split a
    // character, so it moves back to the lead byte: a three-byte character at 39 to 41 moves the
    // cut from 40 to 39.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

std::string numberForError(const JsonNumber& number)
{
    bool cut = false;
    std::string text(shortened(number.text(), cut));
    return cut ? text + "..." : text;
}

// The node must hold a number, since the pointer is dereferenced unchecked; integralOf()
// establishes that before any caller gets here.
[[noreturn]] void failOutOfRange(const DecodingNode& node, std::string_view range)
{
    node.fail(DecodingError::Kind::dataCorrupted,
              numberForError(*node.value().number()) + " is outside the range " + std::string(range));
}

// The value of a node that must hold an integral number; range is only for the message.
Integral integralOf(const DecodingNode& node, std::string_view range)
{
    const auto* number = node.value().number();
    if (!number) {
        node.failKind("an integer");
    }
    const auto value = integralValue(*number);
    if (!value) {
        node.fail(DecodingError::Kind::dataCorrupted, numberForError(*number) + " is not an integer");
    }
    if (value->outOfRange) {
        failOutOfRange(node, range);
    }
    return *value;
}

} // namespace

// Shortens before escaping, so the cut cannot land inside an escape sequence. The dots then go in
// front of the closing quote.
std::string quotedForError(std::string_view text)
{
    bool cut = false;
    std::string quoted;
    appendJsonString(quoted, shortened(text, cut));
    if (cut) {
        quoted.insert(quoted.size() - 1, "...");
    }
    return quoted;
}

std::string DecodingNode::string() const
{
    const auto* value = value_->string();
    if (!value) {
        failKind("a string");
    }
    return *value;
}

Text DecodingNode::text() const
{
    return Text(string());
}

bool DecodingNode::boolean() const
{
    const auto* value = value_->boolean();
    if (!value) {
        failKind("true or false");
    }
    return *value;
}

std::int64_t DecodingNode::int64() const
{
    constexpr std::string_view range = "-9223372036854775808...9223372036854775807";
    constexpr Magnitude maxPositive = std::numeric_limits<std::int64_t>::max();
    const auto value = integralOf(*this, range);
    if (value.magnitude <= maxPositive) {
        const auto magnitude = static_cast<std::int64_t>(value.magnitude);
        return value.negative ? -magnitude : magnitude;
    }
    // The minimum's magnitude is one more than the largest positive value, so it cannot be made by
    // negating an int64 and is returned directly.
    if (value.negative && value.magnitude == maxPositive + 1) {
        return std::numeric_limits<std::int64_t>::min();
    }
    failOutOfRange(*this, range);
}

std::uint32_t DecodingNode::uint32() const
{
    constexpr std::string_view range = "0...4294967295";
    const auto value = integralOf(*this, range);
    // Negative numbers are refused here; accepting their magnitude would turn -5 into 5.
    if (value.magnitude == 0 || (!value.negative && value.magnitude <= std::numeric_limits<std::uint32_t>::max())) {
        return static_cast<std::uint32_t>(value.magnitude);
    }
    failOutOfRange(*this, range);
}

Decimal DecodingNode::decimal() const
{
    const auto* number = value_->number();
    if (!number) {
        failKind("a number");
    }
    const auto value = Decimal::parseJSON(number->text());
    if (!value) {
        fail(DecodingError::Kind::dataCorrupted,
             numberForError(*number) + " is too large or too precise for a decimal number");
    }
    return *value;
}

Uuid DecodingNode::uuid() const
{
    // A value that is no string already fails here as typeMismatch; dataCorrupted is left for
    // strings that do not parse.
    const auto text = string();
    const auto value = Uuid::parse(text);
    if (!value) {
        fail(DecodingError::Kind::dataCorrupted, quotedForError(text) + " is not a UUID");
    }
    return *value;
}

const JsonValue::Object& DecodingNode::object() const
{
    const auto* members = value_->object();
    if (!members) {
        failKind("an object");
    }
    return *members;
}

std::optional<DecodingNode> DecodingNode::member(std::string_view key) const
{
    // Throws when this value is not an object, so nullopt stands for an absent or null member and
    // never hides a wrong kind.
    const auto& members = object();
    const auto found = members.find(key);
    if (found == members.end() || found->second.isNull()) {
        return std::nullopt;
    }
    return child(std::string(key), found->second);
}

DecodingNode DecodingNode::requiredMember(std::string_view key) const
{
    const auto& members = object();
    const auto found = members.find(key);
    if (found == members.end()) {
        // Thrown directly because fail() would report path_, which ends at this object; the error
        // has to name the missing key as well.
        throw DecodingError(DecodingError::Kind::keyNotFound, pathWith(std::string(key)),
                            "required key " + quotedForError(key) + " is missing");
    }
    if (found->second.isNull()) {
        throw DecodingError(DecodingError::Kind::valueNotFound, pathWith(std::string(key)),
                            "required key " + quotedForError(key) + " is null");
    }
    return child(std::string(key), found->second);
}

void DecodingNode::fail(DecodingError::Kind kind, std::string description) const
{
    throw DecodingError(kind, path_, std::move(description));
}

void DecodingNode::failKind(std::string_view expected) const
{
    fail(DecodingError::Kind::typeMismatch,
         "expected " + std::string(expected) + ", found " + std::string(describeKind(value_->kind())));
}

DecodingNode DecodingNode::child(CodingKey step, const JsonValue& value) const
{
    // The child points at the element inside the document, not at a copy.
    return DecodingNode(value, pathWith(std::move(step)));
}

CodingPath DecodingNode::pathWith(CodingKey step) const
{
    // Copied because siblings extend the same parent path, which must stay unchanged.
    auto path = path_;
    path.push_back(std::move(step));
    return path;
}

} // namespace tavro
