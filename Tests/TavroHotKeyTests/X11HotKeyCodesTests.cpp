/*
 * Checks the tables that translate stored key codes and modifier bits into X11 keysyms and masks,
 * and the way back from keysym to code. No X server is needed, as the functions are called with
 * plain numbers.
 */
#include <gtest/gtest.h>

#include "TavroPlatform/X11HotKeyCodes.hpp"
#include "TavroPlatform/X11HotKeyModifiers.hpp"

#include <X11/keysym.h>

namespace tavro {
namespace {

TEST(X11HotKeyCodes, KnownPositionsMapToTheirKeys)
{
    // Code 0 is a real key (A), so a missing key is reported as NoSymbol and not by a zero code.
    const struct {
        std::uint32_t code;
        KeySym keysym;
    } cases[] = {
        {0, XK_a},          {1, XK_s},         {6, XK_z},          {18, XK_1},        {22, XK_6},
        {29, XK_0},         {36, XK_Return},   {49, XK_space},     {51, XK_BackSpace}, {53, XK_Escape},
        {117, XK_Delete},   {122, XK_F1},      {111, XK_F12},      {82, XK_KP_0},     {92, XK_KP_9},
        {76, XK_KP_Enter},  {126, XK_Up},      {50, XK_grave},
        // Modifier keys, and codes of no key.
        {55, NoSymbol},     {56, NoSymbol},    {59, NoSymbol},     {63, NoSymbol},    {52, NoSymbol},
        {128, NoSymbol},
    };
    for (const auto& [code, keysym] : cases) {
        EXPECT_EQ(keysymForHotKeyCode(code), keysym) << code;
    }
}

// The round trip also proves that no two codes below 256 share a keysym, since the reverse lookup
// could return just one of them.
TEST(X11HotKeyCodes, EverySymbolMapsBackToItsCode)
{
    for (std::uint32_t code = 0; code < 256; ++code) {
        if (const KeySym keysym = keysymForHotKeyCode(code); keysym != NoSymbol) {
            EXPECT_EQ(hotKeyCodeForKeysym(keysym), code) << code;
        }
    }
    // An upper-case letter finds the same key as its lower-case form, but the shifted symbol "!"
    // does not lead back to the 1 key.
    EXPECT_EQ(hotKeyCodeForKeysym(XK_S), 1u);
    EXPECT_EQ(hotKeyCodeForKeysym(XK_exclam), std::nullopt);
    EXPECT_EQ(hotKeyCodeForKeysym(NoSymbol), std::nullopt);
}

TEST(X11HotKeyModifiers, StoredBitsMapToXModifiers)
{
    const struct {
        std::uint32_t stored;
        unsigned x;
    } cases[] = {
        {256, Mod4Mask},
        {512, ShiftMask},
        {2048, Mod1Mask},
        {4096, ControlMask},
        {256 + 512, Mod4Mask | ShiftMask},
        {4096 + 2048, ControlMask | Mod1Mask},
        {1024 + 4096, ControlMask}, // Caps Lock and other bits have no counterpart
    };
    // Unmapped bits are dropped, not refused: 1024 + 4096 gives plain ControlMask.
    for (const auto& [stored, x] : cases) {
        EXPECT_EQ(xModifiersForHotKey(stored), x) << stored;
    }
}

} // namespace
} // namespace tavro
