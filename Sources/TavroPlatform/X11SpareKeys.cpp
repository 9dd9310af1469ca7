#include "TavroPlatform/X11SpareKeys.hpp"

#include <algorithm>

namespace tavro {

namespace {

void mapKeycode(Display* display, KeyCode code, KeySym keysym)
{
    KeySym both[2] = {keysym, keysym};
    XChangeKeyboardMapping(display, code, 2, both, 1);
}

} // namespace

KeyCode X11SpareKeys::lend(Display* display, const X11Keymap& keymap, KeySym keysym, Clock::time_point now)
{
    auto same = std::find_if(lent_.begin(), lent_.end(), [&](const Lent& lent) { return lent.keysym == keysym; });
    if (same != lent_.end()) {
        same->lastUse = now;
        return same->code;
    }
    for (const KeyCode code : keymap.freeKeycodes()) {
        if (std::none_of(lent_.begin(), lent_.end(), [&](const Lent& lent) { return lent.code == code; })) {
            mapKeycode(display, code, keysym);
            lent_.push_back({code, keysym, now});
            return code;
        }
    }
    auto oldest = std::min_element(lent_.begin(), lent_.end(),
                                   [](const Lent& a, const Lent& b) { return a.lastUse < b.lastUse; });
    if (oldest == lent_.end() || now - oldest->lastUse < hold_) {
        return 0;
    }
    mapKeycode(display, oldest->code, keysym);
    *oldest = {oldest->code, keysym, now};
    return oldest->code;
}

X11SpareKeys::Clock::duration X11SpareKeys::untilReusable(Clock::time_point now) const
{
    auto oldest = std::min_element(lent_.begin(), lent_.end(),
                                   [](const Lent& a, const Lent& b) { return a.lastUse < b.lastUse; });
    if (oldest == lent_.end()) {
        return Clock::duration::zero();
    }
    return std::max(Clock::duration::zero(), oldest->lastUse + hold_ - now);
}

void X11SpareKeys::restoreAll(Display* display)
{
    for (const Lent& lent : lent_) {
        KeySym none = NoSymbol;
        XChangeKeyboardMapping(display, lent.code, 1, &none, 1);
    }
    lent_.clear();
}

std::vector<KeyCode> X11SpareKeys::keycodes() const
{
    std::vector<KeyCode> codes;
    for (const Lent& lent : lent_) {
        codes.push_back(lent.code);
    }
    return codes;
}

} // namespace tavro
