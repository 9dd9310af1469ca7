#pragma once

#include "TavroPlatform/HotKeyBackend.hpp"
#include "TavroPlatform/MainLoop.hpp"

#include <memory>
#include <string>

namespace tavro {

// System-wide shortcuts on an X server: each is a passive grab of its key with its
// modifiers on the root window, made once for every combination of Caps Lock, Num Lock
// and Scroll Lock so that it works whichever lock is on. The key comes from the stored
// code through the key table, in the layout the server has when registering. A grab that
// another client holds, a combination this backend already holds, or one on which the
// server switches terminals (Ctrl+Alt+F1 to F12) is refused, and every grab made for it
// is let go. Presses are read from the connection that the main
// loop watches; a key that repeats while held counts once.
class X11HotKeys final : public HotKeyBackend {
public:
    // displayName empty means $DISPLAY. Nothing is opened before install().
    explicit X11HotKeys(MainLoop& loop, std::string displayName = {});
    // Closing the connection lets every grab go.
    ~X11HotKeys() override;

    X11HotKeys(const X11HotKeys&) = delete;
    X11HotKeys& operator=(const X11HotKeys&) = delete;

    // Opens the connection and starts watching it; false when the display is unreachable.
    bool install(Pressed onPressed) override;
    bool registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, std::uint32_t id) override;
    void unregisterHotKey(std::uint32_t id) override;

private:
    struct State;

    std::shared_ptr<State> state_;
};

} // namespace tavro
