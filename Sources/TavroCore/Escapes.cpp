/*
 * Converts text in the escape notation to bytes and renders bytes as text. decode walks the text
 * by grapheme clusters and tries a backslash escape, then a name in angle brackets, then copies
 * the cluster as it is; the two helpers return the number of clusters they used, with 0 for no
 * match and nothing appended. The renderings go byte by byte and share the append helpers. One
 * list of names feeds both directions through two lookup tables.
 */
#include "TavroCore/Escapes.hpp"

#include "TavroCore/Unicode.hpp"


#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tavro::Escapes {

namespace {

// One name of one byte. A byte may have several names for input, but at most one entry may be
// marked as shown, or the later one would win in displayNames().
struct NamedByte {
    std::string_view name;
    std::uint8_t byte;
    bool shown; // whether visible() uses this name for the byte
};

// TAB and HT are not shown (0x09 displays as <0x09>), XON and XOFF give way to DC1 and DC3,
// and SP is printable.
constexpr NamedByte kNamedBytes[] = {
    {"NUL", 0x00, true}, {"SOH", 0x01, true}, {"STX", 0x02, true}, {"ETX", 0x03, true},
    {"EOT", 0x04, true}, {"ENQ", 0x05, true}, {"ACK", 0x06, true}, {"BEL", 0x07, true},
    {"BS", 0x08, true}, {"TAB", 0x09, false}, {"HT", 0x09, false}, {"LF", 0x0A, true},
    {"VT", 0x0B, true}, {"FF", 0x0C, true}, {"CR", 0x0D, true}, {"SO", 0x0E, true},
    {"SI", 0x0F, true}, {"DLE", 0x10, true}, {"DC1", 0x11, true}, {"XON", 0x11, false},
    {"DC2", 0x12, true}, {"DC3", 0x13, true}, {"XOFF", 0x13, false}, {"DC4", 0x14, true},
    {"NAK", 0x15, true}, {"SYN", 0x16, true}, {"ETB", 0x17, true}, {"CAN", 0x18, true},
    {"EM", 0x19, true}, {"SUB", 0x1A, true}, {"ESC", 0x1B, true}, {"FS", 0x1C, true},
    {"GS", 0x1D, true}, {"RS", 0x1E, true}, {"US", 0x1F, true}, {"SP", 0x20, false},
    {"DEL", 0x7F, true},
};
// Stops the build when an entry is added or lost without the count being changed.
static_assert(std::size(kNamedBytes) == 37);

// Built once on first use; function-local statics are thread-safe to initialise, and the
// tables are read from the byte sources' queues too.
const std::unordered_map<std::string_view, std::uint8_t>& names()
{
    static const auto table = [] {
        std::unordered_map<std::string_view, std::uint8_t> map;
        for (const auto& entry : kNamedBytes) {
            // The keys view string literals, so they stay valid for the whole run.
            map.emplace(entry.name, entry.byte);
        }
        return map;
    }();
    return table;
}

// Indexed by byte value; an empty entry, as for 0x09, tells visible() that there is no name to
// show.
const std::array<std::string_view, 256>& displayNames()
{
    static const auto table = [] {
        std::array<std::string_view, 256> array{};
        for (const auto& entry : kNamedBytes) {
            if (entry.shown) {
                array[entry.byte] = entry.name;
            }
        }
        return array;
    }();
    return table;
}

std::optional<int> hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return std::nullopt;
}

// One or more hex digits, optionally after "+" or "-", with a value of 0 to 255 ("-0" is 0).
std::optional<std::uint8_t> hexByte(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Catches a lone sign as well as empty text.
    if (text.empty()) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : text) {
        const auto digit = hexDigit(c);
        if (!digit) {
            return std::nullopt;
        }
        // The cap keeps long input from overflowing the int, and a capped value cannot drop back
        // into range: "1000" goes 1, 16, 256, 256.
        value = std::min(value * 16 + *digit, 256); // anything above 255 fails alike
    }
    if (value > 255 || (negative && value != 0)) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

using Clusters = std::vector<std::string_view>;

// A backslash escape at i: appends its byte and returns the clusters consumed, or 0.
std::size_t backslashEscape(const Clusters& cs, std::size_t i, Bytes& out)
{
    // A backslash at the very end has nothing to escape and stays a plain character.
    if (cs[i] != "\\" || i + 1 >= cs.size()) {
        return 0;
    }
    static constexpr std::pair<std::string_view, std::uint8_t> kSimple[] = {
        {"r", 0x0D}, {"n", 0x0A}, {"t", 0x09}, {"e", 0x1B}, {"0", 0x00}, {"\\", 0x5C}, {"<", 0x3C},
    };
    const auto next = cs[i + 1];
    for (const auto& [letter, byte] : kSimple) {
        // The whole cluster has to match, so an "n" carrying a combining accent does not make a
        // line feed.
        if (next == letter) {
            out.push_back(byte);
            return 2;
        }
    }
    // Needs two clusters after the "x": \x41 gives 4 * 16 + 1 = 0x41 and uses four clusters, while
    // \x4 at the end of the text stays literal.
    if (next == "x" && i + 3 < cs.size()) {
        if (const auto byte = hexByte(std::string(cs[i + 2]) + std::string(cs[i + 3]))) {
            out.push_back(*byte);
            return 4;
        }
    }
    return 0;
}

// A name or <0xHH> in angle brackets at i: appends its byte and returns the clusters
// consumed, or 0.
std::size_t angleName(const Clusters& cs, std::size_t i, Bytes& out)
{
    // Counted in clusters. With "<" at i and six inside, ">" stands at i + 7 at the latest, so the
    // exclusive limit is i + 8.
    constexpr std::size_t kMaxInside = 6;
    if (cs[i] != "<") {
        return 0;
    }
    // Only the first ">" counts; looking further than the longest name allows is pointless.
    const std::size_t limit = std::min(cs.size(), i + kMaxInside + 2);
    std::size_t close = i + 1;
    while (close < limit && cs[close] != ">") {
        ++close;
    }
    // Either the text ended or no ">" came in time; the "<" is then plain text.
    if (close == limit) {
        return 0;
    }
    std::string inside;
    for (std::size_t k = i + 1; k < close; ++k) {
        inside += cs[k];
    }
    // The table's names are upper case, and "0x" becomes "0X", which is why the prefix test below
    // uses a capital.
    inside = uppercased(inside);
    std::optional<std::uint8_t> byte;
    if (const auto found = names().find(inside); found != names().end()) {
        byte = found->second;
    } else if (inside.size() > 2 && inside.starts_with("0X")) {
        byte = hexByte(std::string_view(inside).substr(2));
    }
    if (!byte) {
        return 0;
    }
    out.push_back(*byte);
    // Counts both brackets: for <CR>, close is i + 3 and four clusters are used.
    return close - i + 1;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

void appendHex(std::string& out, std::uint8_t byte)
{
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
}

void appendLatin1(std::string& out, std::uint8_t byte)
{
    if (byte < 0x80) {
        out += static_cast<char>(byte);
    } else {
        // Two-byte UTF-8: 0xE9 has the top bits 3 and the low six bits 0x29, which gives 0xC3
        // 0xA9, the letter é.
        out += static_cast<char>(0xC0 | (byte >> 6));
        out += static_cast<char>(0x80 | (byte & 0x3F));
    }
}

} // namespace

Bytes decode(std::string_view text)
{
    Bytes out;
    // Enough for the whole result, since an escape yields one byte for at least two and other
    // clusters keep their length.
    out.reserve(text.size());
    const auto cs = graphemeClusters(text);
    for (std::size_t i = 0; i < cs.size();) {
        // The backslash goes first so that it can protect a bracket: in \<CR> it takes the "\<",
        // and "CR>" follows as plain text.
        if (const auto used = backslashEscape(cs, i, out)) {
            i += used;
        } else if (const auto used = angleName(cs, i, out)) {
            i += used;
        } else {
            out.insert(out.end(), cs[i].begin(), cs[i].end());
            ++i;
        }
    }
    return out;
}

// Not an inverse of decode: a received "<" is shown unescaped, and 0xE9 appears as é, which decode
// turns into two bytes.
std::string visible(std::span<const std::uint8_t> bytes)
{
    const auto& display = displayNames();
    std::string out;
    out.reserve(bytes.size());
    for (const auto byte : bytes) {
        if (byte >= 0x20 && byte <= 0x7E) {
            out += static_cast<char>(byte);
        } else if (!display[byte].empty()) {
            out += '<';
            out += display[byte];
            out += '>';
        } else if (byte < 0xA0) {
            // Reached for 0x09 and for 0x80 to 0x9F, which have no shown name.
            out += "<0x";
            appendHex(out, byte);
            out += '>';
        } else {
            appendLatin1(out, byte);
        }
    }
    return out;
}

std::string hex(std::span<const std::uint8_t> bytes)
{
    std::string out;
    // One more than needed, as the first byte gets no blank: two bytes make five characters, such
    // as "02 0D".
    out.reserve(bytes.size() * 3);
    for (const auto byte : bytes) {
        if (!out.empty()) {
            out += ' ';
        }
        appendHex(out, byte);
    }
    return out;
}

std::string latin1(std::span<const std::uint8_t> bytes)
{
    std::string out;
    // A lower bound, because bytes from 0x80 up take two bytes in UTF-8. Control bytes pass
    // through unmarked, unlike in visible().
    out.reserve(bytes.size());
    for (const auto byte : bytes) {
        appendLatin1(out, byte);
    }
    return out;
}

} // namespace tavro::Escapes
