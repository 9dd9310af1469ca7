#pragma once

#include "TavroPlatform/KeyboardEvents.hpp"

#include <X11/X.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace tavro {

// The key symbol that types the character: Latin-1 characters by their own symbols, every
// other character by its Unicode symbol (0x01000000 + code point); tab, line feed and
// carriage return by Tab and Return. NoSymbol for what no key types (other control
// characters, lone surrogates).
KeySym keysymForCharacter(char32_t character);

// A character's key symbol, and where the character ends in the UTF-16 text.
struct TextKeysym {
    KeySym keysym = NoSymbol;
    std::size_t end = 0;
};

// The key symbols of UTF-16 text, character by character, leaving out what no key types.
std::vector<TextKeysym> keysymsForText(std::u16string_view text);

KeySym keysymForKey(KeyboardKey key);

} // namespace tavro
