#pragma once

#include "TavroPlatform/X11Keymap.hpp"

#include <chrono>
#include <vector>

namespace tavro {

// Keycodes without a symbol, lent to characters that no key types. A program reads the
// changed mapping only when it gets to a key event, perhaps much later, so a lent keycode
// keeps its symbol for `hold` after its last use before it is remapped or given back.
class X11SpareKeys {
public:
    using Clock = std::chrono::steady_clock;

    explicit X11SpareKeys(Clock::duration hold) : hold_(hold) {}

    // The keycode that types keysym, mapping a spare keycode to it (on both levels, so
    // Shift makes no difference) when none carries it yet: a free one, else the one idle
    // longest if it has been idle for the hold. 0 when there is none. Wait for the server
    // (XSync) before sending events for a newly mapped keycode.
    KeyCode lend(Display* display, const X11Keymap& keymap, KeySym keysym, Clock::time_point now);

    // How long until a lent keycode may be remapped (zero when one may be now).
    Clock::duration untilReusable(Clock::time_point now) const;

    // Takes every lent keycode's symbol away again.
    void restoreAll(Display* display);

    bool empty() const { return lent_.empty(); }
    std::vector<KeyCode> keycodes() const;

private:
    struct Lent {
        KeyCode code;
        KeySym keysym;
        Clock::time_point lastUse;
    };

    Clock::duration hold_;
    std::vector<Lent> lent_;
};

} // namespace tavro
