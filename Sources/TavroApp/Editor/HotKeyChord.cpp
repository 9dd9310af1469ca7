#include "TavroApp/Editor/HotKeyChord.hpp"

#include "TavroCore/Unicode.hpp"

#include <utility>

namespace tavro {

namespace {

constexpr std::uint32_t command = 256, shift = 512, option = 2048, control = 4096;

constexpr std::pair<std::uint32_t, std::string_view> symbols[] = {
    {control, "⌃"},
    {option, "⌥"},
    {shift, "⇧"},
    {command, "⌘"},
};

} // namespace

std::optional<HotKeySpec> recordedHotKey(std::optional<std::uint32_t> keyCode, std::uint32_t modifiers,
                                         std::string_view characters)
{
    modifiers &= command | shift | option | control;
    if (!keyCode || modifiers == 0) {
        return std::nullopt;
    }
    return HotKeySpec{
        .keyCode = *keyCode, .carbonModifiers = modifiers, .display = hotKeyDisplay(modifiers, characters)};
}

std::string hotKeyDisplay(std::uint32_t modifiers, std::string_view characters)
{
    std::string display;
    for (const auto& [bit, symbol] : symbols) {
        if (modifiers & bit) {
            display += symbol;
        }
    }
    display += characters.empty() ? std::string("?") : uppercased(characters);
    return display;
}

} // namespace tavro
