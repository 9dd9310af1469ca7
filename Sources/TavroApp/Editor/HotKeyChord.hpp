#pragma once

#include "TavroCore/Trigger.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavro {

// The shortcut that a key pressed while recording makes: the key's stored code, the
// stored modifier mask (command 256, shift 512, option 2048, control 4096) and the display
// text. None when none of the four modifiers is held, or when the key has no stored code
// (a modifier key on its own, a key of no known position): that is no shortcut, and
// storing it would store the code 0 of the A key.
std::optional<HotKeySpec> recordedHotKey(std::optional<std::uint32_t> keyCode, std::uint32_t modifiers,
                                         std::string_view characters);

// ⌃ ⌥ ⇧ ⌘ for the held modifiers, always in this order, then the characters the key types
// with shift alone, in upper case; "?" for a key that types none.
std::string hotKeyDisplay(std::uint32_t modifiers, std::string_view characters);

} // namespace tavro
