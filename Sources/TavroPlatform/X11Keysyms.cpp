#include "TavroPlatform/X11Keysyms.hpp"

#include <X11/keysym.h>

namespace tavro {

KeySym keysymForCharacter(char32_t character)
{
    if (character == U'\t') {
        return XK_Tab;
    }
    if (character == U'\n' || character == U'\r') {
        return XK_Return;
    }
    if ((character >= 0x20 && character <= 0x7E) || (character >= 0xA0 && character <= 0xFF)) {
        return character;
    }
    if (character < 0x100 || (character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF) {
        return NoSymbol;
    }
    return 0x01000000 + character;
}

std::vector<TextKeysym> keysymsForText(std::u16string_view text)
{
    std::vector<TextKeysym> keysyms;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t character = text[i];
        const bool high = character >= 0xD800 && character <= 0xDBFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            character = 0x10000 + ((character - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (const KeySym keysym = keysymForCharacter(character); keysym != NoSymbol) {
            keysyms.push_back({keysym, i + 1});
        }
    }
    return keysyms;
}

KeySym keysymForKey(KeyboardKey key)
{
    switch (key) {
    case KeyboardKey::tab: return XK_Tab;
    case KeyboardKey::keypadEnter: return XK_KP_Enter;
    case KeyboardKey::return_: return XK_Return;
    case KeyboardKey::down: return XK_Down;
    case KeyboardKey::up: return XK_Up;
    case KeyboardKey::left: return XK_Left;
    case KeyboardKey::right: return XK_Right;
    case KeyboardKey::escape: return XK_Escape;
    case KeyboardKey::space: return XK_space;
    }
    return NoSymbol;
}

} // namespace tavro
