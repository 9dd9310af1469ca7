#pragma once

#include <X11/X.h>

#include <cstdint>
#include <optional>

namespace tavro {

// Stored shortcuts number their keys by position on the keyboard (A is 0, Return 36,
// Escape 53, F1 122), so that a shortcut file reads the same everywhere. X grabs keys by
// symbol, so each stored code maps to the symbol of the key at that position on a US
// layout: letters in lower case, the keypad by its digit symbols.

// NoSymbol for codes of no key and for the modifier keys themselves, which cannot be a
// shortcut's key.
KeySym keysymForHotKeyCode(std::uint32_t keyCode);

// The stored code of a key's symbol, letters in either case. Absent for symbols of no
// listed key; shifted symbols such as "!" are not listed, so look up the unshifted one.
std::optional<std::uint32_t> hotKeyCodeForKeysym(KeySym keysym);

} // namespace tavro
