#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavro {

// Keys that typed output presses besides text.
enum class KeyboardKey { tab, keypadEnter, return_, down, up, left, right, escape, space };

// Synthetic keyboard input into whichever application has the keyboard focus, and the
// desktop state that decides whether typing is allowed. Main thread only.
class KeyboardEvents {
public:
    virtual ~KeyboardEvents() = default;

    // Whether this process may send key events to other applications; never asks the user.
    virtual bool mayPostEvents() = 0;

    // Whether a password field or another program holds the keyboard for secret input.
    virtual bool secureInputEnabled() = 0;

    // Whether the user holds Shift, Control, Alt (Option) or Super (Command) at this moment.
    virtual bool modifiersHeld() = 0;

    // The identifier of the application in front; absent when there is none or it has none.
    virtual std::optional<std::string> frontmostApplication() = 0;

    // The top-level window that typed keys go to at this moment, 0 when they go nowhere; a
    // value only compared with an earlier one. Moving between the fields of one window (a
    // Tab in a form) keeps it, so a change means that the keys would reach another window.
    virtual std::uint64_t keyboardWindow() = 0;

    // Types the characters of text (UTF-16; a caller never splits a surrogate pair) as key
    // presses that carry none of the user's modifiers.
    virtual void typeText(std::u16string_view text) = 0;

    // Presses and releases the key, with no modifiers.
    virtual void pressKey(KeyboardKey key) = 0;

    // Presses and releases the platform's paste shortcut.
    virtual void pressPasteChord() = 0;
};

} // namespace tavro
