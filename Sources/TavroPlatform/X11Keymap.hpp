#pragma once

#include <X11/XKBlib.h>

#include <optional>
#include <unordered_map>
#include <vector>

namespace tavro {

// A key that types a symbol: its keycode, pressed with Shift or without.
struct KeyStroke {
    KeyCode code = 0;
    bool shift = false;

    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// The keyboard as the server has it at one moment: which key types which symbol in the
// active layout group, the modifier keys and the locked modifiers. Read fresh for every
// piece of typing, since the user may switch layouts at any time.
class X11Keymap {
public:
    // Keys in `ignored` are not looked at (the keycodes lent to characters for a moment).
    X11Keymap(Display* display, const std::vector<KeyCode>& ignored);
    ~X11Keymap();

    X11Keymap(const X11Keymap&) = delete;
    X11Keymap& operator=(const X11Keymap&) = delete;

    bool valid() const { return desc_ != nullptr; }

    // A key that types the symbol in the active group: unshifted where one exists, else
    // with Shift (only when a Shift key exists). Symbols on other levels count as absent.
    std::optional<KeyStroke> find(KeySym keysym) const;

    // Keycodes that carry no symbol at all, highest first.
    std::vector<KeyCode> freeKeycodes() const;

    // The keys bound to a modifier (ShiftMapIndex ... Mod5MapIndex).
    std::vector<KeyCode> modifierKeys(int mapIndex) const;

    bool capsLocked() const { return (lockedModifiers_ & LockMask) != 0; }

private:
    bool isFree(KeyCode code) const;

    XkbDescPtr desc_ = nullptr;
    XModifierKeymap* modifiers_ = nullptr;
    unsigned lockedModifiers_ = 0;
    std::unordered_map<KeySym, KeyStroke> strokes_;
};

} // namespace tavro
