#include "TavroPlatform/X11HotKeyLookup.hpp"

#include "TavroPlatform/X11HotKeyCodes.hpp"
#include "TavroPlatform/X11HotKeyModifiers.hpp"

#include <X11/XKBlib.h>

#include <memory>
#include <vector>

namespace tavro {

namespace {

// The groups of the key, the active one first.
std::vector<int> groupsActiveFirst(int active, int count)
{
    std::vector<int> groups;
    if (active < count) {
        groups.push_back(active);
    }
    for (int group = 0; group < count; ++group) {
        if (group != active) {
            groups.push_back(group);
        }
    }
    return groups;
}

} // namespace

std::optional<std::uint32_t> hotKeyCodeForKey(std::uint32_t keycode, const std::string& displayName)
{
    const std::unique_ptr<Display, decltype(&XCloseDisplay)> display(
        XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str()), &XCloseDisplay);
    XkbStateRec state{};
    if (!display || XkbGetState(display.get(), XkbUseCoreKbd, &state) != Success) {
        return std::nullopt;
    }
    const auto freeMap = [](XkbDescPtr map) { XkbFreeKeyboard(map, 0, True); };
    const std::unique_ptr<XkbDescRec, decltype(freeMap)> map(
        XkbGetMap(display.get(), XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd), freeMap);
    if (!map || keycode < map->min_key_code || keycode > map->max_key_code) {
        return std::nullopt;
    }
    const auto key = KeyCode(keycode);
    for (const int group : groupsActiveFirst(state.group, XkbKeyNumGroups(map.get(), key))) {
        for (int level = 0; level < XkbKeyGroupWidth(map.get(), key, group); ++level) {
            const auto code = hotKeyCodeForKeysym(XkbKeySymEntry(map.get(), key, level, group));
            // Registering looks the symbol up again, and may find it on another key first.
            if (code && XKeysymToKeycode(display.get(), keysymForHotKeyCode(*code)) == key) {
                return code;
            }
        }
    }
    return std::nullopt;
}

std::uint32_t hotKeyModifiersForState(std::uint32_t state)
{
    std::uint32_t modifiers = 0;
    for (const std::uint32_t bit : {256u, 512u, 2048u, 4096u}) {
        if (state & xModifiersForHotKey(bit)) {
            modifiers |= bit;
        }
    }
    return modifiers;
}

} // namespace tavro
