/*
 * Converts between raw bytes and the UTF-8 strings the models work with. Incoming bytes collect in
 * a buffer the caller keeps between reads; take removes finished commands and leaves an incomplete
 * tail for the next call.
 */
#include "TavroSimKit/SimCommands.hpp"

#include "TavroCore/Escapes.hpp"
#include "TavroCore/Utf8.hpp"

#include <algorithm>
#include <span>

namespace tavro::SimCommands {

namespace {

constexpr std::uint8_t esc = 0x1B;

bool isLineEnd(std::uint8_t byte)
{
    return byte == '\r' || byte == '\n';
}

std::string text(std::span<const std::uint8_t> bytes)
{
    return Escapes::latin1(bytes);
}

} // namespace

std::vector<std::string> take(Bytes& inbuf, bool singleCharCommands)
{
    std::vector<std::string> commands;
    if (singleCharCommands) {
        for (const auto byte : inbuf) {
            if (!isLineEnd(byte)) {
                commands.push_back(text(std::span(&byte, 1)));
            }
        }
        inbuf.clear();
        return commands;
    }

    auto start = inbuf.begin();
    // A lone ESC stays in the buffer until its second byte arrives, since ESC commands need no
    // line end.
    while (inbuf.end() - start >= 2 && *start == esc) {
        commands.push_back(text(std::span(&*start, 2)));
        start = std::find_if_not(start + 2, inbuf.end(), isLineEnd);
    }
    // For ESC P CR LF SI CR LF S, the loop above takes ESC P and this one takes SI, leaving S
    // buffered.
    while (true) {
        const auto end = std::find_if(start, inbuf.end(), isLineEnd);
        if (end == inbuf.end()) {
            break;
        }
        // The LF of a CR LF pair leaves an empty run, which is no command.
        if (end != start) {
            commands.push_back(text(std::span(&*start, static_cast<std::size_t>(end - start))));
        }
        start = end + 1;
    }
    inbuf.erase(inbuf.begin(), start);
    return commands;
}

std::string upperCased(std::string_view command)
{
    std::string upper(command);
    for (auto& character : upper) {
        // Bytes of multi-byte UTF-8 characters lie outside this range, so they pass unchanged.
        if (character >= 'a' && character <= 'z') {
            character = static_cast<char>(character - 'a' + 'A');
        }
    }
    return upper;
}

Bytes encodeLine(std::string_view line)
{
    Bytes bytes;
    bytes.reserve(line.size());
    std::size_t pos = 0;
    while (pos < line.size()) {
        const auto length = utf8SequenceLength(line, pos);
        const auto lead = static_cast<std::uint8_t>(line[pos]);
        if (length == 1) {
            bytes.push_back(lead);
        } else if (length == 2 && lead <= 0xC3) {
            // C2 and C3 lead the characters U+0080 to U+00FF.
            const auto trail = static_cast<std::uint8_t>(line[pos + 1]);
            // For the degree sign, C2 B0, the lead gives 0x80 and the trail 0x30, which combine to
            // 0xB0.
            bytes.push_back(static_cast<std::uint8_t>(((lead & 0x03) << 6) | (trail & 0x3F)));
        } else {
            bytes.push_back('?');
        }
        // Advancing by at least one byte keeps the loop from stalling if the length is zero.
        pos += std::max<std::size_t>(length, 1);
    }
    return bytes;
}

} // namespace tavro::SimCommands
