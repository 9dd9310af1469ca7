#include "TavroPlatform/X11Keymap.hpp"

#include <algorithm>

namespace tavro {

X11Keymap::X11Keymap(Display* display, const std::vector<KeyCode>& ignored)
{
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) {
        return;
    }
    desc_ = XkbGetMap(display, XkbAllClientInfoMask, XkbUseCoreKbd);
    modifiers_ = XGetModifierMapping(display);
    if (!desc_ || !modifiers_) {
        return;
    }
    lockedModifiers_ = state.locked_mods;
    const bool haveShift = !modifierKeys(ShiftMapIndex).empty();
    // Unshifted keys first, so that a symbol on two keys is typed without Shift.
    for (const bool shift : {false, true}) {
        if (shift && !haveShift) {
            break;
        }
        const unsigned modifiers = XkbBuildCoreState(shift ? ShiftMask : 0, state.group);
        for (int code = desc_->min_key_code; code <= desc_->max_key_code; ++code) {
            if (std::find(ignored.begin(), ignored.end(), code) != ignored.end()) {
                continue;
            }
            unsigned consumed = 0;
            KeySym keysym = NoSymbol;
            if (XkbTranslateKeyCode(desc_, KeyCode(code), modifiers, &consumed, &keysym) && keysym != NoSymbol) {
                strokes_.try_emplace(keysym, KeyStroke{KeyCode(code), shift});
            }
        }
    }
}

X11Keymap::~X11Keymap()
{
    if (desc_) {
        XkbFreeKeyboard(desc_, 0, True);
    }
    if (modifiers_) {
        XFreeModifiermap(modifiers_);
    }
}

std::optional<KeyStroke> X11Keymap::find(KeySym keysym) const
{
    const auto found = strokes_.find(keysym);
    if (found == strokes_.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool X11Keymap::isFree(KeyCode code) const
{
    const int count = XkbKeyNumSyms(desc_, code);
    const KeySym* keysyms = XkbKeySymsPtr(desc_, code);
    return std::all_of(keysyms, keysyms + count, [](KeySym keysym) { return keysym == NoSymbol; });
}

std::vector<KeyCode> X11Keymap::freeKeycodes() const
{
    std::vector<KeyCode> codes;
    if (!desc_) {
        return codes;
    }
    for (int code = desc_->max_key_code; code >= desc_->min_key_code; --code) {
        if (isFree(KeyCode(code))) {
            codes.push_back(KeyCode(code));
        }
    }
    return codes;
}

std::vector<KeyCode> X11Keymap::modifierKeys(int mapIndex) const
{
    std::vector<KeyCode> codes;
    if (!modifiers_) {
        return codes;
    }
    for (int i = 0; i < modifiers_->max_keypermod; ++i) {
        if (const KeyCode code = modifiers_->modifiermap[mapIndex * modifiers_->max_keypermod + i]) {
            codes.push_back(code);
        }
    }
    return codes;
}

} // namespace tavro
