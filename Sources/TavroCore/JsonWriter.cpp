/*
 * Turns a JsonValue tree into text by appending everything to one string. writeJson starts
 * appendValue at level 0, and appendValue calls itself for each element and member, so stack use
 * grows with the nesting depth. Both string values and object keys go through appendJsonString,
 * which steps through the text one UTF-8 sequence at a time.
 */
#include "TavroCore/JsonWriter.hpp"

#include "TavroCore/Utf8.hpp"

namespace tavro {

namespace {

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

void appendUnicodeEscape(std::string& out, unsigned value)
{
    constexpr std::string_view hex = "0123456789abcdef";
    out += "\\u00";
    out += hex[(value >> 4) & 0xF];
    out += hex[value & 0xF];
}

void appendIndent(std::string& out, int level)
{
    out.append(static_cast<std::size_t>(level) * 2, ' ');
}

// Writes the value where the output stands, without indenting its first line or ending its last;
// the caller does both. level is the depth of the line the value starts on, which its closing
// bracket returns to.
void appendValue(std::string& out, const JsonValue& value, int level)
{
    switch (value.kind()) {
    case JsonValue::Kind::null:
        out += "null";
        return;
    case JsonValue::Kind::boolean:
        out += *value.boolean() ? "true" : "false";
        return;
    case JsonValue::Kind::number:
        out += value.number()->text();
        return;
    case JsonValue::Kind::string:
        appendJsonString(out, *value.string());
        return;
    case JsonValue::Kind::array: {
        const auto& elements = *value.array();
        if (elements.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        for (std::size_t i = 0; i < elements.size(); ++i) {
            appendIndent(out, level + 1);
            appendValue(out, elements[i], level + 1);
            out += i + 1 < elements.size() ? ",\n" : "\n";
        }
        appendIndent(out, level);
        out += ']';
        return;
    }
    case JsonValue::Kind::object: {
        const auto& members = *value.object();
        if (members.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        // Map iterators give no index, so a countdown finds the last member: with two members it
        // drops to 1 after the first, which gets a comma, and to 0 after the second, which gets
        // none.
        std::size_t remaining = members.size();
        for (const auto& [key, member] : members) {
            appendIndent(out, level + 1);
            appendJsonString(out, key);
            out += ": ";
            appendValue(out, member, level + 1);
            out += --remaining > 0 ? ",\n" : "\n";
        }
        appendIndent(out, level);
        out += '}';
        return;
    }
    }
}

} // namespace

void appendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    std::size_t pos = 0;
    while (pos < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                appendUnicodeEscape(out, c);
                break;
            }
            const std::size_t length = utf8SequenceLength(text, pos);
            // Only the one byte at pos is replaced, and the scan resumes at the next, so two stray
            // FF bytes give two replacement characters.
            if (length == 0) {
                out += replacementCharacter;
                break;
            }
            // C1 controls are U+0080-U+009F, encoded C2 80 to C2 9F.
            if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[pos + 1]) <= 0x9F) {
                appendUnicodeEscape(out, static_cast<unsigned char>(text[pos + 1]));
            } else {
                out.append(text.substr(pos, length));
            }
            // The whole sequence has been consumed, so continue skips the single-byte step below,
            // which would otherwise jump over the next character's first byte.
            pos += length;
            continue;
        }
        ++pos;
    }
    out += '"';
}

std::string writeJson(const JsonValue& value)
{
    std::string out;
    appendValue(out, value, 0);
    // The final line break is added here and not in appendValue, which also runs for nested
    // values.
    out += '\n';
    return out;
}

} // namespace tavro
