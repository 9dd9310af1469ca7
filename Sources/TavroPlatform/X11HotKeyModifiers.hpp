#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

namespace tavro {

// The X modifiers a shortcut can hold: Control, Mod1 (option, Alt), Shift and Mod4
// (command, Super).
constexpr unsigned hotKeyModifierMask = ControlMask | Mod1Mask | ShiftMask | Mod4Mask;

// The X modifiers of a stored modifier mask (command 256, shift 512, option 2048, control
// 4096); other bits have no X counterpart and are left out.
unsigned xModifiersForHotKey(std::uint32_t modifiers);

// The modifiers of Caps Lock, Num Lock and Scroll Lock on this display, each once and only
// those bound to a key. A lock that shares its modifier with one a shortcut can hold is
// left out: a shortcut with that modifier could not be told from one with the lock on.
std::vector<unsigned> lockModifiers(Display* display);

// Every combination of the given lock modifiers, none first: a grab must be made for each,
// since X matches a grab's modifiers exactly and a lock that is on counts among them.
std::vector<unsigned> lockCombinations(const std::vector<unsigned>& locks);

} // namespace tavro
