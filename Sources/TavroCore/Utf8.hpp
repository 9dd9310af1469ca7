#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavro {

// Length of the well-formed UTF-8 sequence that starts at pos (1 to 4), or 0 when the
// bytes there are not one: stray continuation bytes, overlong forms, surrogates, code
// points past U+10FFFF and sequences cut short all give 0.
std::size_t utf8SequenceLength(std::string_view text, std::size_t pos);

// The text with every byte that begins no well-formed sequence replaced by U+FFFD.
std::string repairedUtf8(std::string_view text);

} // namespace tavro
