#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tavro {

// Keys that typed output presses besides text.
enum class KeyboardKey { tab, keypadEnter, return_, down, up, left, right, escape, space };

// One piece of synthetic keyboard input: text, a key, or the platform's paste shortcut.
struct KeyInput {
    enum class Kind { text, key, pasteChord };

    Kind kind = Kind::text;
    // The characters of a text (UTF-16; a surrogate pair is never split).
    std::u16string text;
    KeyboardKey key = KeyboardKey::space;
    // A pause before the input's first key, kept by the keyboard itself: no other client
    // comes between the keys of one send() while it lasts.
    std::chrono::milliseconds pauseBefore{0};

    friend bool operator==(const KeyInput&, const KeyInput&) = default;
};

// How far the keys of one send() went.
struct KeysSent {
    // The inputs that went out whole, and the UTF-16 units of the text after them.
    std::size_t inputs = 0;
    std::size_t units = 0;
    // The keyboard was not with the window, or a client held it (a menu, a window switcher),
    // so nothing more went out; or it was elsewhere once the keys had gone out, so that some
    // of them may have gone there.
    bool windowLeft = false;
    // The rest must wait this long for a spare keycode; zero when nothing is left.
    std::chrono::milliseconds retryAfter{0};
};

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

    // Sends the inputs into window as one step that no other client can come between: only
    // while the keyboard is with that window and no client holds it, and with a look
    // afterwards whether it still is. Text and keys carry none of the user's modifiers; a key
    // pressed again right after its release is pressed at a later time, which programs that
    // tell auto-repeat by equal times need. Inputs that wait for a spare keycode are left
    // for a later call.
    virtual KeysSent send(std::uint64_t window, std::span<const KeyInput> inputs) = 0;
};

} // namespace tavro
