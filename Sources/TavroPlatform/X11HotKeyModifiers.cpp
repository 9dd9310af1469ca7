#include "TavroPlatform/X11HotKeyModifiers.hpp"

#include <X11/keysym.h>

#include <algorithm>

namespace tavro {

namespace {

constexpr std::uint32_t commandBit = 256;
constexpr std::uint32_t shiftBit = 512;
constexpr std::uint32_t optionBit = 2048;
constexpr std::uint32_t controlBit = 4096;

// The modifier (Mod1Mask ... Mod5Mask) that a key with the symbol is bound to; 0 if none.
unsigned modifierOfKeysym(Display* display, const XModifierKeymap* map, KeySym keysym)
{
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0) {
        return 0;
    }
    for (int index = Mod1MapIndex; index <= Mod5MapIndex; ++index) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            if (map->modifiermap[index * map->max_keypermod + i] == code) {
                return 1u << index;
            }
        }
    }
    return 0;
}

} // namespace

unsigned xModifiersForHotKey(std::uint32_t modifiers)
{
    unsigned mask = 0;
    if (modifiers & controlBit) {
        mask |= ControlMask;
    }
    if (modifiers & optionBit) {
        mask |= Mod1Mask;
    }
    if (modifiers & shiftBit) {
        mask |= ShiftMask;
    }
    if (modifiers & commandBit) {
        mask |= Mod4Mask;
    }
    return mask;
}

std::vector<unsigned> lockModifiers(Display* display)
{
    std::vector<unsigned> locks{LockMask};
    if (XModifierKeymap* map = XGetModifierMapping(display)) {
        for (const KeySym keysym : {XK_Num_Lock, XK_Scroll_Lock}) {
            const unsigned mask = modifierOfKeysym(display, map, keysym);
            if (mask != 0 && (mask & hotKeyModifierMask) == 0 && std::ranges::find(locks, mask) == locks.end()) {
                locks.push_back(mask);
            }
        }
        XFreeModifiermap(map);
    }
    return locks;
}

std::vector<unsigned> lockCombinations(const std::vector<unsigned>& locks)
{
    std::vector<unsigned> combinations{0};
    for (const unsigned lock : locks) {
        const std::size_t count = combinations.size();
        for (std::size_t i = 0; i < count; ++i) {
            combinations.push_back(combinations[i] | lock);
        }
    }
    return combinations;
}

} // namespace tavro
