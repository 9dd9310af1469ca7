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

// What a send() does while the user holds a modifier key or a pointer button.
enum class WhileUserHolds {
    // Nothing goes out: the user's own keys and clicks come first.
    sendNothing,
    // The modifiers are let go for the keys and pressed again right after them; a button
    // stays down.
    liftModifiers,
};

// Why the keys of a send() stopped, or never started.
enum class KeysHalt {
    none,
    // The user holds a modifier key or a pointer button: nothing went out.
    userBusy,
    // The keyboard is with another window than the one named, with a window of this
    // program, or with no window at all (no focus, or keys that go to the bare root); or a
    // client holds it (an open menu, a window switcher, a hot key held down). Found before
    // the keys, nothing went out; found after them, some of them may have gone there.
    anotherWindow,
    ownWindow,
    noWindow,
    keyboardHeld,
};

// How far the keys of one send() went.
struct KeysSent {
    // The inputs that went out whole, and the UTF-16 units of the text after them.
    std::size_t inputs = 0;
    std::size_t units = 0;
    KeysHalt halt = KeysHalt::none;
    // Where the keyboard was when the keys went out: the top-level window (a value only
    // compared with another), and the focus window as the server named it, whose program
    // fetches what is pasted. Zero when the send halted before its keys.
    std::uint64_t window = 0;
    std::uint64_t focus = 0;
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

    // The identifier of the application in front; absent when there is none or it has none.
    virtual std::optional<std::string> frontmostApplication() = 0;

    // Sends the inputs as one step that no other client can come between. It looks where
    // the keyboard is, whether a client holds it and what the user holds, sends the keys
    // only if the look allows, and looks again afterwards whether the keyboard is still
    // there. window names the top-level window the keys must go into; none takes the one
    // that has the keyboard now, unless it is one of this program's. No inputs make it a
    // look alone, which takes the window. Text and keys carry none of the user's modifiers;
    // a key pressed again right after its release is pressed at a later time, which
    // programs that tell auto-repeat by equal times need. Inputs that wait for a spare
    // keycode are left for a later call.
    virtual KeysSent send(std::optional<std::uint64_t> window, WhileUserHolds whileUserHolds,
                          std::span<const KeyInput> inputs) = 0;

    // Whether the two windows belong to one program: one client of the display, or two
    // clients of one process.
    virtual bool sameProgram(std::uint64_t window, std::uint64_t other) = 0;
};

} // namespace tavro
