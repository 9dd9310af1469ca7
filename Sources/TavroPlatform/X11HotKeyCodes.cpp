#include "TavroPlatform/X11HotKeyCodes.hpp"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <utility>

namespace tavro {

namespace {

// Stored code, symbol. A symbol appears once, so the table reads both ways.
constexpr std::pair<std::uint32_t, KeySym> keys[] = {
    {0, XK_a},     {1, XK_s},     {2, XK_d},     {3, XK_f},     {4, XK_h},     {5, XK_g},     {6, XK_z},
    {7, XK_x},     {8, XK_c},     {9, XK_v},     {11, XK_b},    {12, XK_q},    {13, XK_w},    {14, XK_e},
    {15, XK_r},    {16, XK_y},    {17, XK_t},    {31, XK_o},    {32, XK_u},    {34, XK_i},    {35, XK_p},
    {37, XK_l},    {38, XK_j},    {40, XK_k},    {45, XK_n},    {46, XK_m},

    {18, XK_1},    {19, XK_2},    {20, XK_3},    {21, XK_4},    {22, XK_6},    {23, XK_5},    {25, XK_9},
    {26, XK_7},    {28, XK_8},    {29, XK_0},

    {24, XK_equal},        {27, XK_minus},     {30, XK_bracketright}, {33, XK_bracketleft},
    {39, XK_apostrophe},   {41, XK_semicolon}, {42, XK_backslash},    {43, XK_comma},
    {44, XK_slash},        {47, XK_period},    {50, XK_grave},
    // The extra key of ISO keyboards, left of Z on PC layouts.
    {10, XK_less},

    {36, XK_Return},   {48, XK_Tab},   {49, XK_space}, {51, XK_BackSpace}, {53, XK_Escape},
    {114, XK_Insert}, // the Help position, which PC keyboards give to Insert
    {115, XK_Home},    {116, XK_Prior}, {117, XK_Delete}, {119, XK_End},   {121, XK_Next},
    {123, XK_Left},    {124, XK_Right}, {125, XK_Down},   {126, XK_Up},    {110, XK_Menu},

    {122, XK_F1},  {120, XK_F2},  {99, XK_F3},   {118, XK_F4},  {96, XK_F5},   {97, XK_F6},   {98, XK_F7},
    {100, XK_F8},  {101, XK_F9},  {109, XK_F10}, {103, XK_F11}, {111, XK_F12}, {105, XK_F13}, {107, XK_F14},
    {113, XK_F15}, {106, XK_F16}, {64, XK_F17},  {79, XK_F18},  {80, XK_F19},  {90, XK_F20},

    {82, XK_KP_0},        {83, XK_KP_1},      {84, XK_KP_2},     {85, XK_KP_3},        {86, XK_KP_4},
    {87, XK_KP_5},        {88, XK_KP_6},      {89, XK_KP_7},     {91, XK_KP_8},        {92, XK_KP_9},
    {65, XK_KP_Decimal},  {67, XK_KP_Multiply}, {69, XK_KP_Add}, {75, XK_KP_Divide},   {76, XK_KP_Enter},
    {78, XK_KP_Subtract}, {81, XK_KP_Equal},  {71, XK_Clear},

    {72, XF86XK_AudioRaiseVolume}, {73, XF86XK_AudioLowerVolume}, {74, XF86XK_AudioMute},

    // Japanese keyboards.
    {93, XK_yen},  {94, XK_underscore}, {95, XK_KP_Separator},
};

} // namespace

KeySym keysymForHotKeyCode(std::uint32_t keyCode)
{
    for (const auto& [code, keysym] : keys) {
        if (code == keyCode) {
            return keysym;
        }
    }
    return NoSymbol;
}

std::optional<std::uint32_t> hotKeyCodeForKeysym(KeySym keysym)
{
    if (keysym >= XK_A && keysym <= XK_Z) {
        keysym += XK_a - XK_A;
    }
    for (const auto& [code, symbol] : keys) {
        if (symbol == keysym) {
            return code;
        }
    }
    return std::nullopt;
}

} // namespace tavro
