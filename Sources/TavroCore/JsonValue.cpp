/*
 * Checks number text against the JSON grammar with one cursor that moves forward through sign,
 * integer part, fraction and exponent, never stepping back. The text becomes a JsonNumber only if
 * the cursor ends exactly at its end. Member lookup and the wording of kinds for messages stand
 * apart from this.
 */
#include "TavroCore/JsonValue.hpp"

namespace tavro {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Skips one or more digits; false when there is none.
bool skipDigits(std::string_view text, std::size_t& pos)
{
    const std::size_t start = pos;
    while (pos < text.size() && isDigit(text[pos])) {
        ++pos;
    }
    return pos > start;
}

} // namespace

std::optional<JsonNumber> JsonNumber::fromText(std::string_view text)
{
    std::size_t pos = 0;
    if (pos < text.size() && text[pos] == '-') {
        ++pos;
    }
    // A leading zero stands alone as the integer part: for "01" the cursor stops at the 1, and the
    // check for leftover text refuses it.
    if (pos < text.size() && text[pos] == '0') {
        ++pos;
    } else if (!skipDigits(text, pos)) {
        return std::nullopt;
    }
    if (pos < text.size() && text[pos] == '.') {
        // Once a point is read, a digit must follow, so "1." is refused; so is ".5", earlier, for
        // want of an integer part.
        ++pos;
        if (!skipDigits(text, pos)) {
            return std::nullopt;
        }
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            ++pos;
        }
        if (!skipDigits(text, pos)) {
            return std::nullopt;
        }
    }
    if (pos != text.size()) {
        return std::nullopt;
    }
    return JsonNumber(std::string(text));
}

const JsonValue* JsonValue::find(std::string_view key) const
{
    const auto* members = object();
    if (!members) {
        return nullptr;
    }
    // The map's std::less<> compares a string_view with the keys directly, so no temporary string
    // is built. The returned pointer refers into this object and dies with the member.
    const auto found = members->find(key);
    return found == members->end() ? nullptr : &found->second;
}

std::string_view describeKind(JsonValue::Kind kind)
{
    switch (kind) {
    case JsonValue::Kind::null:
        return "null";
    case JsonValue::Kind::boolean:
        return "a boolean";
    case JsonValue::Kind::number:
        return "a number";
    case JsonValue::Kind::string:
        return "a string";
    case JsonValue::Kind::array:
        return "an array";
    case JsonValue::Kind::object:
        return "an object";
    }
    return "a value";
}

} // namespace tavro
