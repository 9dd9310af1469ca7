#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavro {

// What recording a shortcut from an X key event needs. Free of X headers, so that Qt code
// can include it.

// The stored code for a key pressed on an X display (keycode as the server numbers it),
// chosen so that registering it grabs this very key: the key's symbols in the active
// layout group first, then in the other groups, level by level, each looked up in the key
// table; the first whose symbol leads the grab back to this keycode wins. The keyboard map
// is read afresh from the display (displayName empty means $DISPLAY), since the user may
// have switched layouts. Absent for modifier keys, keys of no listed position, keys whose
// every symbol a grab would find on another key, and when the display cannot be opened.
std::optional<std::uint32_t> hotKeyCodeForKey(std::uint32_t keycode, const std::string& displayName = {});

// The stored modifier mask (command 256, shift 512, option 2048, control 4096) of an X
// key event's modifier state: the modifiers a grab compares, without locks and group.
std::uint32_t hotKeyModifiersForState(std::uint32_t state);

} // namespace tavro
