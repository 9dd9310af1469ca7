#pragma once

#include "TavroPlatform/KeyboardEvents.hpp"
#include "TavroPlatform/MainLoop.hpp"

#include <chrono>
#include <memory>
#include <string>

namespace tavro {

// Keyboard input through the XTest extension of an X server. Each character is typed by a
// key that carries its symbol in the active layout (with Shift where needed); a character
// that no key carries gets a spare keycode remapped for it. Programs read a changed
// mapping only when they get to the key event, so a lent keycode keeps its symbol for
// keyHold after its last use before it is remapped or given back; when more characters
// need one than there are spare keycodes, send() leaves the rest for later. Caps Lock is
// released for the moment of typing, and modifier keys still held are let go first and
// pressed again after, so the events carry none of the user's modifiers. The paste
// shortcut is Control+V. X11 has no secure input.
//
// A send() holds the server (XGrabServer) on the keyboard's own connection from the look
// at where the keyboard is, through the keys and their pauses, to the look whether it is
// still there: no window manager, program or click that another client passes on can move
// the focus, take the keyboard or press a key in between, and whether the window is one
// of this program's is read from the very answer that names it. Only the user's own
// devices act meanwhile (the pointer under PointerRoot focus, a shortcut that a client has
// grabbed), which the second look finds.
class X11Keyboard final : public KeyboardEvents {
public:
    // displayName empty means $DISPLAY. The connection is opened at the first use and
    // tried again while it could not be.
    explicit X11Keyboard(MainLoop& loop, std::string displayName = {},
                         std::chrono::milliseconds keyHold = std::chrono::seconds(1));
    // Gives back every remapped keycode at once.
    ~X11Keyboard() override;

    X11Keyboard(const X11Keyboard&) = delete;
    X11Keyboard& operator=(const X11Keyboard&) = delete;

    // An X display is reachable and offers XTEST (and XKB, which typing needs).
    bool mayPostEvents() override;
    bool secureInputEnabled() override { return false; }
    // The WM_CLASS class of the window that _NET_ACTIVE_WINDOW names.
    std::optional<std::string> frontmostApplication() override;
    // The user holds Shift, Control, Mod1 (Alt), Mod4 (Super), Mod5 (AltGr) or a pointer
    // button. The window is the one just below the root that holds the focus window; see
    // X11Focus.
    KeysSent send(std::optional<std::uint64_t> window, WhileUserHolds whileUserHolds,
                  std::span<const KeyInput> inputs) override;
    bool sameProgram(std::uint64_t window, std::uint64_t other) override;

private:
    struct State;

    std::shared_ptr<State> state_;
};

} // namespace tavro
