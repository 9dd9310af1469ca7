#include "TavroApp/Editor/HotKeyChord.hpp"

#include <gtest/gtest.h>

namespace tavro {
namespace {

constexpr std::uint32_t command = 256, shift = 512, option = 2048, control = 4096;

TEST(HotKeyChord, ModifiersShowInTheirOrderBeforeTheKeysCharacters)
{
    const struct {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        const char* characters;
        std::uint32_t mask;
        const char* display;
    } cases[] = {
        {1, command + shift, "S", 768, "⇧⌘S"},
        {3, control + option, "f", 6144, "⌃⌥F"},
        {18, shift + command, "!", 768, "⇧⌘!"},
        {96, control, "", 4096, "⌃?"}, // F5 types nothing
        {49, option, " ", 2048, "⌥ "},
        {41, control + option + shift + command, "ö", 6912, "⌃⌥⇧⌘Ö"},
        {0, control | 0x0400, "a", 4096, "⌃A"}, // Caps Lock is no shortcut modifier
    };
    for (const auto& [keyCode, modifiers, characters, mask, display] : cases) {
        const auto recorded = recordedHotKey(keyCode, modifiers, characters);
        ASSERT_TRUE(recorded) << display;
        EXPECT_EQ(*recorded, (HotKeySpec{keyCode, mask, display}));
    }
}

// A modifier alone or a key of no known position would otherwise be stored as code 0 (A).
TEST(HotKeyChord, NoModifierOrNoKeyCodeIsNoShortcut)
{
    EXPECT_EQ(recordedHotKey(1, 0, "s"), std::nullopt);
    EXPECT_EQ(recordedHotKey(1, 0x0400, "s"), std::nullopt);
    EXPECT_EQ(recordedHotKey(std::nullopt, control, ""), std::nullopt);
}

} // namespace
} // namespace tavro
